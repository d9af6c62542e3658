// The crypto tests run twice: once on the AES code the processor gets, once with the tables
// forced, which is how a processor without AES instructions runs them.
#include "crypto/Aes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class AesCodeEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        const char *code = std::getenv("KORV_TEST_AES_CODE");
        if (code != nullptr && std::strcmp(code, "tables") == 0) {
            ASSERT_EQ(SetAesCode(AesCodeTables), AesCodeTables);
        }
    }
};

[[maybe_unused]] testing::Environment *const Registered = testing::AddGlobalTestEnvironment(new AesCodeEnvironment);

} // namespace
