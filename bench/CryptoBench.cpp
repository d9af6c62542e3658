// Sector encryption of every chain, named by its ciphers, OpenSSL's AES-256-CBC beside it on every
// processor path it has, and the cost of a header open that fails (both PRFs, every chain)
// beside OpenSSL's PBKDF2 for the same work. Ends with the goals of the library's AES against
// OpenSSL's.
#include "GoalReport.h"

#include "crypto/Cipher.h"
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t buffer_size = 64 * 1024;
constexpr uint32_t sectors_per_buffer = buffer_size / SECTOR_SIZE;

std::vector<uint8_t> random_bytes(size_t length)
{
    std::mt19937 gen(1234);
    std::vector<uint8_t> bytes(length);
    for (auto &b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}

struct ChainState {
    explicit ChainState(int chain) : chain(chain), schedules(MAX_CHAIN_SCHEDULE_SIZE), seed(random_bytes(32))
    {
        auto key = random_bytes(MAX_CHAIN_KEY_SIZE + 8);
        InitChainKeys(chain, key.data(), schedules.data());
    }
    int chain;
    std::vector<uint8_t> schedules, seed;
};

// "AES", "Blowfish-AES": the chain's ciphers in the order they encrypt.
std::string chain_name(int chain)
{
    std::string name;
    for (uint32_t cipher = GetFirstChainCipher(chain); cipher != 0; cipher = GetNextChainCipher(chain, cipher)) {
        if (!name.empty())
            name += '-';
        name += GetCipherDescriptor(cipher)->Name;
    }
    return name;
}

void encrypt_sectors(benchmark::State &state, int chain_id)
{
    ChainState chain(chain_id);
    auto data = random_bytes(buffer_size);
    for (auto _ : state) {
        EncryptSectors(data.data(), 1, sectors_per_buffer, chain.schedules.data(), chain.seed.data(), chain.chain);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer_size));
}

void decrypt_sectors(benchmark::State &state, int chain_id)
{
    ChainState chain(chain_id);
    auto data = random_bytes(buffer_size);
    for (auto _ : state) {
        DecryptSectors(data.data(), 1, sectors_per_buffer, chain.schedules.data(), chain.seed.data(), chain.chain);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer_size));
}

// One EVP context set up per buffer, as a caller of OpenSSL would for each request.
void openssl_aes256_cbc(benchmark::State &state, int encrypt)
{
    auto key = random_bytes(32);
    auto iv = random_bytes(16);
    auto in = random_bytes(buffer_size);
    std::vector<uint8_t> out(buffer_size + 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int length = 0;
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, out.data(), &length, in.data(), static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer_size));
    state.SetLabel(std::getenv("OPENSSL_ia32cap") ? "CPU paths masked" : "all CPU paths");
}

void openssl_aes256_cbc_encrypt(benchmark::State &state)
{
    openssl_aes256_cbc(state, 1);
}

void openssl_aes256_cbc_decrypt(benchmark::State &state)
{
    openssl_aes256_cbc(state, 0);
}

void failed_header_open(benchmark::State &state)
{
    auto header = random_bytes(VOLUME_HEADER_SIZE);
    for (auto _ : state) {
        PCRYPTO_CONTEXT context = nullptr;
        benchmark::DoNotOptimize(DecryptVolumeHeader(header.data(), "not the password", &context));
    }
}

void openssl_two_pbkdf2(benchmark::State &state)
{
    auto salt = random_bytes(HEADER_SALT_SIZE);
    const char password[] = "not the password";
    uint8_t out[HEADER_DERIVED_KEY_SIZE];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(password, sizeof(password) - 1, salt.data(), HEADER_SALT_SIZE, HEADER_KDF_ITERATIONS,
                          EVP_sha1(), sizeof(out), out);
        PKCS5_PBKDF2_HMAC(password, sizeof(password) - 1, salt.data(), HEADER_SALT_SIZE, HEADER_KDF_ITERATIONS,
                          EVP_ripemd160(), sizeof(out), out);
        benchmark::DoNotOptimize(out);
    }
}

// Each chain a row of its own, under its ciphers' names.
void register_chains()
{
    for (int chain = GetFirstChain(); chain != 0; chain = GetNextChain(chain)) {
        benchmark::RegisterBenchmark(("encrypt_sectors/" + chain_name(chain)).c_str(),
                                     [chain](benchmark::State &state) { encrypt_sectors(state, chain); });
        benchmark::RegisterBenchmark(("decrypt_sectors/" + chain_name(chain)).c_str(),
                                     [chain](benchmark::State &state) { decrypt_sectors(state, chain); });
    }
}

BENCHMARK(openssl_aes256_cbc_encrypt);
BENCHMARK(openssl_aes256_cbc_decrypt);
BENCHMARK(failed_header_open)->Unit(benchmark::kMillisecond);
BENCHMARK(openssl_two_pbkdf2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // On the processor's AES instructions both sides take the same path; the library's sectors
    // carry their IV, whitening and chain dispatch on top. Encryption is serial in CBC on both.
    constexpr double decrypt_near_openssl = 0.8;
    constexpr double encrypt_near_openssl = 0.9;
    register_chains();
    return bench::run_with_goals(argc, argv,
                                 {{"encrypt_sectors/AES", "openssl_aes256_cbc_encrypt", encrypt_near_openssl},
                                  {"decrypt_sectors/AES", "openssl_aes256_cbc_decrypt", decrypt_near_openssl}});
}
