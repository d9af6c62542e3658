/*
 * Tests the host the way its clients meet it, over real sockets, shared-memory lanes and second
 * processes, with a fake kernel behind it. The fixture runs the Server on a thread of the test
 * process, so a test can send a request through a RemoteKernel, a probe process or a raw
 * connection and then look straight at the kernel or the server's counts. Where a client dies, a
 * stream breaks off or a lane closes, the test waits for the host to notice, because that happens
 * on the host's own threads. The last tests follow drive changes, which arrive on a stream of
 * their own.
 */
#include "FakeKernel.h"
#include "OtherUser.h"
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "TestEndpoint.h"

#include "host/broadcasts/BroadcastEvents.h"
#include "host/client/Launcher.h"
#include "host/kernel/KernelCalls.h"
#include "host/wire/Channel.h"
#include "host/wire/ConnectionCalls.h"
#include "host/broadcasts/BroadcastHub.h"
#include "host/registry/Registry.h"
#include "host/client/RemoteKernel.h"
#include "host/server/Server.h"
#include "host/services/ServiceManager.h"

#include <winreg.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

namespace {

using namespace host;
using host::testing::FakeKernel;
using host::testing::Subprocess;
using host::testing::TemporaryMachine;

// A machine whose host runs in this process on a thread, so the test can look at its kernel.
class RunningHost : public ::testing::Test {
protected:
    // The endpoint is added and both sockets are listening before the thread starts, so a test can
    // connect as soon as it begins, without waiting for run(). The one flag goes to the services,
    // the registry and the server alike, which must agree on what the user may do.
    explicit RunningHost(bool user_is_administrator = true)
        : kernel(machine.layout(), machine.config()), services(kernel, user_is_administrator),
          registry(machine.layout().registry(), user_is_administrator), broadcasts(kernel), test_calls(registry),
          server(kernel, services, registry, broadcasts, user_is_administrator)
    {
        server.add_endpoint(test_calls);
        EXPECT_TRUE(server.listen(machine.layout().socket()));
        EXPECT_TRUE(server.listen_for_owner(machine.layout().owner_socket()));
        thread = std::thread([this] { server.run(); });
    }
    // The thread uses the members, so it has to end before they are destroyed. The join also needs
    // a thread that can be joined, which matters to a test that joins it early.
    ~RunningHost() override
    {
        server.stop();
        thread.join();
    }

    // Every call makes a new connection, which the host treats as a separate client with its own
    // handles, even within one process.
    RemoteKernel client()
    {
        UniqueFd socket = connect_to_host(machine.layout().root);
        EXPECT_TRUE(socket);
        return RemoteKernel(std::move(socket));
    }

    // Leaves out RemoteKernel, so that a test can choose each byte it sends.
    UniqueFd raw_connection() { return connect_to_host(machine.layout().root); }

    // Runs the client probe as a separate process against this machine's root. Tests read its
    // answer from the lines it prints and from its exit code.
    Subprocess probe(const std::string &command, const std::string &operand)
    {
        return Subprocess({KORVANA_CLIENT_PROBE, machine.layout().root.string(), command, operand});
    }

    // The order matters: members are built from those above them and destroyed in reverse, so the
    // server goes before the kernel and registry it was given, and the machine's folder goes last.
    TemporaryMachine machine;
    FakeKernel kernel;
    ServiceManager services;
    Registry registry;
    BroadcastHub broadcasts;
    host::testing::test_endpoint::Stub test_calls;
    Server server;
    std::thread thread;
};

// The machine's user is no administrator; its owner, at the owner's socket, is one all the same.
class RunningHostOfAStandardUser : public RunningHost {
protected:
    RunningHostOfAStandardUser() : RunningHost(false) {}

    // Connects at the owner's socket and not the ordinary one. That choice alone makes this client
    // an administrator here.
    RemoteKernel owner()
    {
        UniqueFd socket = connect_as_owner(machine.layout().root);
        EXPECT_TRUE(socket);
        return RemoteKernel(std::move(socket));
    }
};

// The rights belong to the connection: two clients of the same process ask the same host for the
// same things and get different answers. The fake kernel's own list shows that a refused call
// never reached it.
TEST_F(RunningHostOfAStandardUser, AnswersTheAdministratorsCallsOfAProgramWithoutTheKernel)
{
    std::filesystem::copy_file(KORVANA_TEST_DRIVER, machine.c_drive("korvdrv.sys"));
    RemoteKernel program = client();
    EXPECT_EQ(program.load_driver(u"\\Driver\\Korvdrv", u"\\??\\C:\\korvdrv.sys"), STATUS_ACCESS_DENIED);
    EXPECT_EQ(program.define_dos_device(u"xyz7", u"\\Device\\Harddisk1\\Partition0"), STATUS_ACCESS_DENIED);
    EXPECT_TRUE(kernel.loaded_drivers().empty());
    // The name must be unknown afterwards, which shows that the refused definition left nothing
    // behind.
    EXPECT_FALSE(program.query_dos_device(u"xyz7").ok());
    EXPECT_EQ(program.list_drives().size(), kernel.list_drives().size()) << "the rest is answered as ever";

    RemoteKernel at_the_machine = owner();
    EXPECT_EQ(at_the_machine.load_driver(u"\\Driver\\Korvdrv", u"\\??\\C:\\korvdrv.sys"), STATUS_SUCCESS);
    EXPECT_EQ(kernel.loaded_drivers().size(), 1u);
    // The driver is loaded by now, so the refusal is for want of rights and not for want of a
    // driver. The count must stay at 1.
    EXPECT_EQ(program.unload_driver(u"\\Driver\\Korvdrv"), STATUS_ACCESS_DENIED);
    EXPECT_EQ(kernel.loaded_drivers().size(), 1u);
}

// The host serves only its own user. A socket's mode keeps others out only until someone opens up
// run/ by mistake; past that, the host must still close the connection before reading from it.
TEST_F(RunningHost, AnotherUserIsRefusedWhateverTheSocketMode)
{
    if (!host::testing::can_act_as_other_user())
        GTEST_SKIP() << "needs root to act as a second user";
    // The untouched modes have to come first, because the chmod of the second case is not taken
    // back.
    struct Case {
        const char *name;
        bool opened_by_hand;
        int outcome;
    } cases[] = {
        {"as the host made them", false, host::testing::not_connected},
        {"socket and run/ chmod 0777", true, host::testing::closed_at_once},
    };
    sockaddr_un address = host::testing::socket_address(machine.layout().socket());
    for (const Case &c : cases) {
        if (c.opened_by_hand) {
            // The other user needs to pass through the root folder to reach run/, so opening the
            // socket alone would not be enough.
            std::filesystem::permissions(machine.layout().root, std::filesystem::perms(0755));
            std::filesystem::permissions(machine.layout().run(), std::filesystem::perms(0777));
            std::filesystem::permissions(machine.layout().socket(), std::filesystem::perms(0777));
        }
        // In the first case the file modes stop the connection. In the second it is made, and the
        // host itself has to end it.
        EXPECT_EQ(host::testing::as_other_user([&] { return host::testing::connect_and_watch(address); }), c.outcome)
            << c.name;
    }
    // A refused connection must not stay behind as a client.
    EXPECT_TRUE(server.client_pids().empty());
    RemoteKernel own = client();
    EXPECT_EQ(own.define_dos_device(u"own1", u"\\Device\\Harddisk1\\Partition0"), STATUS_SUCCESS)
        << "the owner is still served";
}

// The name is defined by one process and read by another, so it must live in the host and not in
// the client that made it.
TEST_F(RunningHost, SecondProcessSeesTheSameNamespace)
{
    RemoteKernel first = client();
    ASSERT_EQ(first.define_dos_device(u"xyz7", u"\\Device\\Harddisk1\\Partition0"), STATUS_SUCCESS);
    Subprocess child = probe("query-dos", "xyz7");
    EXPECT_EQ(child.read_all(), "\\Device\\Harddisk1\\Partition0\n");
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(RunningHost, SecondProcessMeetsTheFirstOnesSharing)
{
    machine.write_file("locked.qvd", "data");
    RemoteKernel first = client();
    // The fourth field is the sharing, and 0 shares nothing, so a second open has to fail for as
    // long as this handle is held.
    auto held = first.create_file({u"\\??\\C:\\locked.qvd", FILE_READ_DATA, 0, 0, FILE_OPEN, 0});
    ASSERT_TRUE(held.ok());
    Subprocess child = probe("open", "\\??\\C:\\locked.qvd");
    // The number is STATUS_SHARING_VIOLATION, which shows that the file was found and the refusal
    // came from the first open.
    EXPECT_EQ(child.read_line(), "status 0xC0000043");
    EXPECT_EQ(child.wait(), 1);
    ASSERT_EQ(first.close(held.value().handle), STATUS_SUCCESS);
    Subprocess again = probe("open", "\\??\\C:\\locked.qvd");
    EXPECT_EQ(again.read_line(), "opened");
}

TEST_F(RunningHost, ClientThatDiesReleasesItsHandles)
{
    machine.write_file("volume.qvd", "data");
    Subprocess child = probe("hold", "\\??\\C:\\volume.qvd");
    // The probe prints this line once it has the file, so the counts below are not read too early.
    ASSERT_EQ(child.read_line(), "holding");
    server.wait_for_clients(1);
    EXPECT_EQ(server.client_pids(), std::vector<pid_t>{child.pid()});
    EXPECT_EQ(kernel.open_count(), 1u);
    // A killed process sends no request to close, so the end of its connection is all that the
    // host has to go by.
    child.kill_now();
    child.wait();
    // The host learns of the death a little later. Reading the open count without this wait would
    // be a race.
    server.wait_for_clients(0);
    EXPECT_EQ(kernel.open_count(), 0u);
    // What the dead process held exclusively is free for the next one.
    Subprocess next = probe("open", "\\??\\C:\\volume.qvd");
    EXPECT_EQ(next.read_line(), "opened");
}

TEST_F(RunningHost, HandlesOfOneClientMeanNothingToAnother)
{
    machine.write_file("mine.qvd", "data");
    RemoteKernel owner = client();
    RemoteKernel other = client();
    auto opened = owner.create_file({u"\\??\\C:\\mine.qvd", FILE_READ_DATA, 0, FILE_SHARE_READ, FILE_OPEN, 0});
    ASSERT_TRUE(opened.ok());
    std::byte buffer[4];
    auto stolen = other.read(opened.value().handle, 0, buffer);
    ASSERT_FALSE(stolen.ok());
    EXPECT_EQ(stolen.error(), STATUS_INVALID_HANDLE);
    // A number that another client holds must neither read nor close. The read through the first
    // client afterwards shows that its handle was not harmed by the attempt.
    EXPECT_EQ(other.close(opened.value().handle), STATUS_INVALID_HANDLE);
    EXPECT_TRUE(owner.read(opened.value().handle, 0, buffer).ok());
}

// Sends raw bytes and reads what comes back until the host answers or hangs up.
std::vector<std::byte> exchange(int fd, const std::vector<std::byte> &bytes, bool close_after)
{
    // The result is not looked at, because the host may hang up before it has taken every byte.
    // The read below tells how it ended.
    write_fully(fd, bytes);
    // Ends the sending side alone, so the host sees the end of the stream while an answer can
    // still come back.
    if (close_after)
        ::shutdown(fd, SHUT_WR);
    std::vector<std::byte> received;
    wire::FrameHeader header{};
    if (!read_fully(fd, std::as_writable_bytes(std::span(&header, 1))))
        return received;
    received.resize(header.body_length);
    // A body that breaks off is given back as empty, so callers see a whole answer or none.
    if (!read_fully(fd, received))
        received.clear();
    return received;
}

// A body too short for a head gives a head of zeros, whose status reads as STATUS_SUCCESS. The
// malformed cases all expect an error, so a missing answer fails them too.
wire::ReplyHead head_of(const std::vector<std::byte> &body)
{
    wire::ReplyHead head{};
    if (body.size() >= sizeof(head))
        std::memcpy(&head, body.data(), sizeof(head));
    return head;
}

// Copies the header as it lies in memory, which suits a host on the same machine. The 9 is
// arbitrary here, since exchange() throws away the header of the reply.
std::vector<std::byte> header_bytes(std::uint32_t length, std::uint16_t version, std::uint16_t op)
{
    wire::FrameHeader header{length, version, op, 9};
    std::vector<std::byte> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

// Each kind of broken frame goes over a connection of its own and must be answered with an error,
// after which a normal client is served as usual.
TEST_F(RunningHost, MalformedFramesGetAnErrorAndTheHostGoesOn)
{
    struct Case {
        const char *what;
        std::vector<std::byte> bytes;
        NTSTATUS answer;
    };
    auto list_drives = kernel::calls::list_drives::op;
    // Adds filler bytes, so that the body is as long as the header says and the fault lies
    // elsewhere.
    auto with_body = [](std::vector<std::byte> head, std::size_t extra) {
        head.resize(head.size() + extra, std::byte{0x41});
        return head;
    };
    // The oversized case sends its header and no body. The host has to refuse from the length
    // alone, since waiting for the body would leave both sides waiting.
    const Case cases[] = {
        {"wrong version", header_bytes(0, wire::protocol_version + 1, list_drives), STATUS_INVALID_PARAMETER},
        {"unknown operation", with_body(header_bytes(3, wire::protocol_version, 999), 3), STATUS_NOT_IMPLEMENTED},
        {"oversized body", header_bytes(wire::max_request_body + 1, wire::protocol_version, list_drives),
         STATUS_INVALID_PARAMETER},
        {"body that does not decode", with_body(header_bytes(5, wire::protocol_version, list_drives), 5),
         STATUS_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        UniqueFd fd = raw_connection();
        // The sending side stays open, so the answer must come without the help of an end of
        // stream.
        auto reply = exchange(fd.get(), c.bytes, false);
        EXPECT_EQ(head_of(reply).status, c.answer) << c.what;
    }
    RemoteKernel healthy = client();
    EXPECT_EQ(healthy.list_drives().size(), 1u);
}

TEST_F(RunningHost, TruncatedAndRandomStreamsNeverStopTheHost)
{
    // The fixed seed gives the same streams on every run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        UniqueFd fd = raw_connection();
        std::vector<std::byte> bytes;
        if (round % 2 == 0) {
            // A header promising more than is ever sent, then the end of the stream.
            bytes = header_bytes(64, wire::protocol_version, wire::make_op(static_cast<std::uint8_t>(1 + random() % 4), static_cast<std::uint8_t>(1 + random() % 9)));
            // Adds 0 to 63 bytes where the header promised 64, so the body is at least one byte
            // short.
            bytes.resize(bytes.size() + random() % 64);
        } else {
            // The length runs from 0 to 299, so a stream may be empty, end inside a header or go
            // well past one.
            bytes.resize(random() % 300);
            for (auto &b : bytes)
                b = static_cast<std::byte>(random());
        }
        // The end of the stream is needed here. Without it the host would go on waiting for the
        // promised bytes, and this read for an answer.
        exchange(fd.get(), bytes, true);
    }
    // Waits until the host has let go of the broken connections, so that a handle left open by one
    // of them would show in the count.
    server.wait_for_clients(0);
    EXPECT_EQ(kernel.open_count(), 0u);
    RemoteKernel healthy = client();
    EXPECT_EQ(healthy.list_drives().size(), 1u);
}

// STATUS_BUFFER_OVERFLOW is a warning that comes with valid data, so the client must not drop the
// output merely because the status is not success.
TEST_F(RunningHost, ControlWarningsStillCarryTheirData)
{
    kernel.add_device(u"\\Device\\Echo", [](ULONG, std::span<const std::byte> input, ULONG output_length) {
        ControlResult result;
        // Copies as much as fits. Four bytes in with room for 2 give {1, 2} and the warning; with
        // room for 8 they give all four and success.
        result.output.assign(input.begin(), input.begin() + std::min<std::size_t>(input.size(), output_length));
        result.status = input.size() > output_length ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS;
        return result;
    });
    RemoteKernel remote = client();
    ASSERT_EQ(remote.define_dos_device(u"Echo", u"\\Device\\Echo"), STATUS_SUCCESS);
    auto device = remote.create_file({u"\\??\\Echo", 0, 0, 0, FILE_OPEN, 0});
    ASSERT_TRUE(device.ok());
    const std::byte input[] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
    ControlResult partial = remote.device_control(device.value().handle, 0x222000, input, 2);
    EXPECT_EQ(partial.status, STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(partial.output, std::vector<std::byte>(input, input + 2));
    ControlResult whole = remote.device_control(device.value().handle, 0x222000, input, 8);
    EXPECT_EQ(whole.status, STATUS_SUCCESS);
    EXPECT_EQ(whole.output.size(), 4u);
}

TEST_F(RunningHost, LargeReadsAreSplitAndComeBackWhole)
{
    // Three full transfers and 123 bytes more, so the read cannot be done in one piece and the
    // last piece is a short one.
    std::string content(3 * wire::max_transfer + 123, '\0');
    // The bytes go up by 7 and repeat after 256, so a piece that lands a few bytes off shows in
    // the comparison.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    machine.write_file("big.bin", content);
    RemoteKernel remote = client();
    auto file = remote.create_file({u"\\??\\C:\\big.bin", FILE_READ_DATA, 0, FILE_SHARE_READ, FILE_OPEN, 0});
    ASSERT_TRUE(file.ok());
    // The buffer has 100 bytes too many, so the read must stop at the end of the file and give the
    // smaller count, not an error.
    std::vector<std::byte> buffer(content.size() + 100);
    auto read = remote.read(file.value().handle, 0, buffer);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.value(), content.size());
    EXPECT_EQ(std::memcmp(buffer.data(), content.data(), content.size()), 0);
    // The offset equals the size, the first position with nothing to read. That is an error and
    // not a successful read of 0 bytes.
    auto past_end = remote.read(file.value().handle, static_cast<LONGLONG>(content.size()), buffer);
    ASSERT_FALSE(past_end.ok());
    EXPECT_EQ(past_end.error(), STATUS_END_OF_FILE);
}

// Reads and writes take the shared-memory lane, everything else the socket; taking turns, neither
// may lose or mix up the other's answers.
TEST_F(RunningHost, LaneAndSocketRequestsTakeTurns)
{
    RemoteKernel remote = client();
    auto file = remote.create_file({u"\\??\\C:\\turns.bin", FILE_READ_DATA | FILE_WRITE_DATA, 0, 0, FILE_CREATE, 0});
    ASSERT_TRUE(file.ok());
    for (std::uint32_t i = 0; i < 300; ++i) {
        // The product wraps at 32 bits: 1 gives 2654435761 and 2 gives 1013904226. The factor is
        // odd, so no two rounds share a value and an answer left over from an earlier round is
        // noticed.
        std::uint32_t value = i * 2654435761u;
        auto written = remote.write(file.value().handle, i * 4, std::as_bytes(std::span(&value, 1)));
        ASSERT_TRUE(written.ok());
        // A socket request sits between the write and the read of each round, so the two ways
        // change over at every step.
        ASSERT_EQ(remote.list_drives().size(), 1u);
        std::uint32_t back = 0;
        auto read = remote.read(file.value().handle, i * 4, std::as_writable_bytes(std::span(&back, 1)));
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(back, value);
        ASSERT_TRUE(remote.query_standard_information(file.value().handle).ok());
    }
    // 300 values of 4 bytes each, written side by side.
    EXPECT_EQ(std::filesystem::file_size(machine.c_drive("turns.bin")), 1200u);
}

TEST_F(RunningHost, ACallWaitingInTheHostHoldsUpNoOtherThreadOfTheProgram)
{
    machine.write_file("data.bin", std::string(4096, 'k'));
    RemoteKernel remote = client();
    host::testing::test_endpoint::Proxy test(remote);
    auto file = remote.create_file({u"\\??\\C:\\data.bin", FILE_READ_DATA, 0, FILE_SHARE_READ, FILE_OPEN, 0});
    ASSERT_TRUE(file.ok());

    // Written by the waiting thread and read after its join, so it needs no lock. It stays empty
    // if no answer comes, and the comparison at the end then fails.
    std::optional<DWORD> held_status;
    std::thread waiting([&] {
        if (auto answer = test.hold({}))
            held_status = answer->status;
    });
    // Until the call is held in the host, the loop below would prove nothing, as it could finish
    // before the call arrived.
    test_calls.wait_until_held();
    std::vector<std::byte> buffer(4096);
    // The echo goes by the socket and the read by the lane, so a held call that blocked either of
    // them would stop the loop.
    for (std::uint32_t i = 0; i < 200; ++i) {
        auto echoed = test.echo({i});
        ASSERT_TRUE(echoed && echoed->has_reply);
        ASSERT_EQ(echoed->reply.number, i);
        auto read = remote.read(file.value().handle, 0, buffer);
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(read.value(), buffer.size());
    }
    // The held call is released after the loop, so the 200 rounds were answered while it was still
    // waiting.
    EXPECT_TRUE(test_calls.let_go()) << "the other thread's calls waited for the held one";
    waiting.join();
    EXPECT_EQ(held_status, static_cast<DWORD>(ERROR_SUCCESS));
}

// A call added to an endpoint reaches the registry's keys by the handles the client holds.
TEST_F(RunningHost, AnAddedCallSeesTheKeysItsClientOpened)
{
    RemoteKernel remote = client();
    host::testing::test_endpoint::Proxy test(remote);
    auto key = remote.create_key(registry_root::current_user, "Software\\Korvana\\Counted", 0, KEY_ALL_ACCESS);
    ASSERT_TRUE(key.ok());
    // The literal has three characters written out and its terminator as the fourth, which makes
    // the four bytes of a DWORD of 1.
    for (const char *name : {"One", "Two", "Three"})
        ASSERT_EQ(remote.set_value(key.value().handle, name, REG_DWORD, std::as_bytes(std::span("\1\0\0", 4))),
                  static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(remote.create_key(key.value().handle, "Below", 0, KEY_ALL_ACCESS).ok());

    auto info = test.query_key_info({key.value().handle});
    ASSERT_TRUE(info && info->has_reply);
    EXPECT_EQ(info->status, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(info->reply.subkeys, 1u);
    EXPECT_EQ(info->reply.values, 3u);
    // This number was not given to the client. The call itself must still be answered, with the
    // error as its status, so the two are checked apart.
    auto stranger = test.query_key_info({key.value().handle + 400});
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Threads of this process: the host runs here too, so its lane threads count.
std::size_t threads_of_this_process()
{
    // Linux keeps one entry in this folder for each thread of the process.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Every thread that calls gets a lane and a host thread to answer it; both end with the thread.
TEST_F(RunningHost, LanesEndWithTheThreadsThatOpenedThem)
{
    RemoteKernel remote = client();
    // This call gives the test's own thread its lane before the count is taken, so that lane is
    // part of the number to get back to.
    ASSERT_EQ(remote.list_drives().size(), 1u);
    std::size_t before = threads_of_this_process();
    // Every thread is joined before the next starts, so lanes open and close one after another,
    // and 20 of them are enough to show a leak.
    for (int i = 0; i < 20; ++i)
        std::thread([&] { EXPECT_EQ(remote.list_drives().size(), 1u); }).join();
    // The join covers the client's thread alone, and the host's thread ends some time after it.
    // The count is therefore polled every 10 ms, for 10 seconds at most.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threads_of_this_process() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(threads_of_this_process(), before) << "a host thread still serves a lane whose thread ended";
}

// A thread's lane goes with the thread; the program's handles stay with the program.
TEST_F(RunningHost, HandlesOutliveTheThreadThatOpenedThem)
{
    machine.write_file("kept.bin", "kept");
    RemoteKernel remote = client();
    // Starts out as a failure, so the check below passes only if a thread has really put a file
    // here.
    NtResult<OpenedFile> opened = platform::fail(STATUS_UNSUCCESSFUL);
    // The joins keep the threads from writing the result at the same time. The last handle
    // replaces the others in the variable, but nobody closes those, so the host must count 20 at
    // the end.
    for (int i = 0; i < 20; ++i)
        std::thread([&] {
            opened = remote.create_file({u"\\??\\C:\\kept.bin", FILE_READ_DATA, 0, FILE_SHARE_READ, FILE_OPEN, 0});
        }).join();
    ASSERT_TRUE(opened.ok());
    char text[4] = {};
    auto read = remote.read(opened.value().handle, 0, std::as_writable_bytes(std::span(text)));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(std::string(text, 4), "kept");
    EXPECT_EQ(server.open_handles(), 20u);
}

TEST_F(RunningHost, ShutdownStopsTheHostAfterAnswering)
{
    RemoteKernel remote = client();
    remote.shutdown();
    // Checked as soon as the call returns, so the kernel must be down before the client has its
    // answer.
    EXPECT_TRUE(kernel.is_shut_down());
    thread.join();
    // The fixture's destructor joins the thread again, which would throw on one already joined, so
    // an empty thread takes its place.
    thread = std::thread([] {});
    EXPECT_FALSE(std::filesystem::exists(machine.layout().socket()));
}

} // namespace

namespace host {
namespace {

// Drive changes as a listener saw them, for a test to wait on.
class SeenChanges {
public:
    // The listener keeps a pointer to this object, so the object must outlive the watch. The test
    // declares it first, which destroys the watch before it.
    DriveChangeListener listener()
    {
        return [this](const DriveChange &change) {
            std::lock_guard guard(lock_);
            seen_.push_back(change);
            changed_.notify_all();
        };
    }
    // Returns a copy made under the lock, so later changes do not disturb the caller. There is no
    // time limit: it blocks until enough changes have come, and may return more than were asked
    // for.
    std::vector<DriveChange> wait_for(std::size_t count)
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return seen_.size() >= count; });
        return seen_;
    }

private:
    // Guards seen_, which the listener fills while the test may be waiting on another thread.
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<DriveChange> seen_;
};

TEST_F(RunningHost, DriveChangesReachWatchersAndAStalledOneIsCutOff)
{
    // A watcher that never reads: the host must not wait for it, and its stream ends.
    UniqueFd stalled_connection = raw_connection();
    // The watch is asked for by hand, because a RemoteKernel would read the stream and so could
    // not stall it.
    ASSERT_TRUE(write_fully(stalled_connection.get(), wire::encode_request<connection::calls::watch>({}, 1)));
    std::byte reply[sizeof(wire::FrameHeader) + sizeof(wire::ReplyHead)];
    UniqueFd stalled;
    // The stream comes as a descriptor along with the reply, so both have to be taken in one
    // receive.
    ASSERT_TRUE(receive_with_descriptor(stalled_connection.get(), reply, stalled));
    ASSERT_TRUE(stalled);
    // A watcher that went away while its session stays.
    RemoteKernel gone = client();
    auto gone_watch = gone.watch_drives([](const DriveChange &) {});
    ASSERT_TRUE(gone_watch.ok());
    gone_watch.value().reset();

    constexpr int more_than_a_socket_holds = 50000;
    // Nobody reads the stalled stream meanwhile. If the host waited for its reader, this loop
    // would never end.
    for (int i = 0; i < more_than_a_socket_holds; ++i)
        kernel.announce_drive({u'E', i % 2 == 0});
    std::size_t frames = 0;
    wire::FrameHeader header{};
    std::byte body[sizeof(broadcasts::DriveChangeRecord)];
    // What was sent before the cut can still be read, and then the stream ends. If the host had
    // not cut it off, this read would wait for ever.
    while (read_fully(stalled.get(), std::as_writable_bytes(std::span(&header, 1)))) {
        ASSERT_TRUE(broadcasts::check_event_header(header).ok());
        ASSERT_TRUE(read_fully(stalled.get(), body));
        ASSERT_TRUE(broadcasts::decode_drive_change(body).ok());
        // The numbers start at 1 and have no gaps, so the changes that did arrive are a whole run
        // from the beginning.
        EXPECT_EQ(header.sequence, ++frames);
    }
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, static_cast<std::size_t>(more_than_a_socket_holds));

    // This watch begins after the flood, so the first change it sees must be F and not one left
    // over from E.
    RemoteKernel watcher = client();
    SeenChanges seen;
    auto watch = watcher.watch_drives(seen.listener());
    ASSERT_TRUE(watch.ok());
    kernel.announce_drive({u'F', true});
    kernel.announce_drive({u'F', false});
    auto changes = seen.wait_for(2);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].letter, u'F');
    EXPECT_TRUE(changes[0].arrived);
    EXPECT_FALSE(changes[1].arrived);
    EXPECT_EQ(gone.list_drives().size(), watcher.list_drives().size()) << "the host still answers everyone";
}

TEST_F(RunningHost, OneSessionHoldsABoundedNumberOfWatches)
{
    RemoteKernel watcher = client();
    std::vector<std::unique_ptr<DriveWatch>> watches;
    // The watches are kept in the vector because destroying one would end it and free its place,
    // and the limit would not be reached.
    for (std::size_t i = 0; i < connection::max_watches; ++i) {
        auto watch = watcher.watch_drives([](const DriveChange &) {});
        ASSERT_TRUE(watch.ok());
        watches.push_back(std::move(watch.value()));
    }
    auto refused = watcher.watch_drives([](const DriveChange &) {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_FALSE(watcher.list_drives().empty()) << "a refused watch leaves the connection usable";
}

} // namespace
} // namespace host
