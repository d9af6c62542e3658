// Writes a volume the way the program creates one: a header for the given chain and password,
// then data sectors encrypted through the sector writer. Sector k holds SectorPattern(k).
//
//   crypto_make_volume OUTPUT CHAIN PASSWORD SECTORS
#include "crypto/ProgramWriter.h"
#include "crypto/tests/program/SectorPattern.h"
#include "win32/HandleTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Owns the descriptor it is given: the destructor closes it, so whoever opened the file must not
// close it as well.
class FdSink : public win32::HandleObject {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    ~FdSink() override { close(fd_); }
    win32::Result<DWORD> write(const void *data, DWORD length) override
    {
        // A single call with no retry. A partial write is reported as success with the smaller
        // count, which is why WriteVolume compares Written with the size it asked for.
        ssize_t done = ::write(fd_, data, length);
        if (done < 0)
            return platform::fail<DWORD>(ERROR_WRITE_FAULT);
        return static_cast<DWORD>(done);
    }

private:
    int fd_;
};

bool WriteVolume(HANDLE Target, int Chain, const char *Password, uint64_t Sectors)
{
    uint8_t Header[VOLUME_HEADER_SIZE];
    PCRYPTO_CONTEXT Context = Fmt_InitVolumeHeader(Header, Chain, Password, nullptr);
    if (Context == nullptr)
        return false;
    DWORD Written = 0;
    bool Ok = WriteFile(Target, Header, sizeof(Header), &Written, nullptr) && Written == sizeof(Header);

    std::vector<uint8_t> WriteBuffer(SECTOR_WRITE_BUFFER_SIZE);
    // Fill and Number are the sector writer's state between calls. Number starts at 1, in step
    // with k, so each pattern is encrypted under its own sector number.
    uint32_t Fill = 0;
    uint64_t Number = 1;
    uint8_t Sector[VOLUME_SECTOR_SIZE];
    for (uint64_t k = 1; Ok && k <= Sectors; k++) {
        SectorPattern(k, Sector);
        Ok = WriteEncryptedSector(Target, Sector, WriteBuffer.data(), &Fill, &Number, Context);
    }
    // The writer sends only full buffers of 128 sectors, so the rest must be flushed here. With
    // 130 sectors, 128 leave inside the loop and the last 2 leave now.
    if (Ok && Fill > 0)
        Ok = WriteFile(Target, WriteBuffer.data(), Fill, &Written, nullptr) && Written == Fill;
    CloseCrypto(Context);
    return Ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUTPUT CHAIN PASSWORD SECTORS\n", argv[0]);
        return 2;
    }
    int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    HANDLE Target = win32::insert_handle(std::make_shared<FdSink>(fd));
    // Text that is not a number turns into 0 in both conversions. A sector count of 0 yields a
    // file with the header alone.
    bool Ok = WriteVolume(Target, std::atoi(argv[2]), argv[3], std::strtoull(argv[4], nullptr, 10));
    CloseHandle(Target);
    return Ok ? 0 : 1;
}
