/*
 * Checks how kernel object names are created, looked up, listed and deleted, and how counted
 * strings compare and append. The fixture loads a scripted driver, gives it one named device and
 * links a DOS name to it. The namespace tests start from that pair and reach it through open() or
 * direct Io and Zw calls. The string tests at the end run without the fixture.
 */
#include "KernelFixture.h"

#include <algorithm>

namespace nt::test {
namespace {

class Namespace : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        // An open sends a create request and closing its handle sends a close. Both succeed here,
        // so the status a test sees comes from the name lookup and not from the driver.
        ScriptedDriver::handlers[IRP_MJ_CREATE] = [](PDEVICE_OBJECT, PIRP irp) {
            return complete(irp, STATUS_SUCCESS, FILE_OPENED);
        };
        ScriptedDriver::handlers[IRP_MJ_CLOSE] = [](PDEVICE_OBJECT, PIRP irp) { return complete(irp, STATUS_SUCCESS); };
        driver = load();
        device = create_device(driver, u"\\Device\\Korvtest");
        UNICODE_STRING link = unicode(u"\\DosDevices\\Korvtest");
        UNICODE_STRING target = unicode(u"\\Device\\Korvtest");
        ASSERT_EQ(IoCreateSymbolicLink(&link, &target), STATUS_SUCCESS);
    }

    PDRIVER_OBJECT driver = nullptr;
    PDEVICE_OBJECT device = nullptr;
};

TEST_F(Namespace, SymbolicLinksResolveCaseInsensitively)
{
    // The first four paths go through the link, under three spellings of the DOS directory; the
    // last names the device itself. Each differs from the created name in prefix, case or both.
    for (const char16_t *path : {u"\\??\\Korvtest", u"\\??\\KORVTEST", u"\\dosdevices\\korvTEST",
                                 u"\\GLOBAL??\\korvtest", u"\\device\\KORVTEST"}) {
        OpenResult opened = open(path);
        // Each char16_t is narrowed to a char for the failure message, which stays readable
        // because the paths are ASCII.
        EXPECT_EQ(opened.status, STATUS_SUCCESS) << std::string(path, path + std::char_traits<char16_t>::length(path));
    }
}

TEST_F(Namespace, ListingADirectoryGivesNamesAsTheyWereGiven)
{
    auto names = kernel->names().list(u"\\DosDevices");
    ASSERT_TRUE(names.ok());
    // A listing holds the last component only, in the case used at creation, although lookups
    // ignore case.
    EXPECT_NE(std::find(names->begin(), names->end(), u"Korvtest"), names->end());
    EXPECT_EQ(kernel->names().list(u"\\Device\\Korvtest").error(), STATUS_OBJECT_TYPE_MISMATCH);
    EXPECT_EQ(kernel->names().list(u"\\NoSuchDirectory").error(), STATUS_OBJECT_NAME_NOT_FOUND);
}

struct MissingName {
    const char16_t *path;
    NTSTATUS status;
};

class MissingNames : public Namespace, public ::testing::WithParamInterface<MissingName> {};

TEST_P(MissingNames, FailWithTheStatusOfWhatIsMissing)
{
    EXPECT_EQ(open(GetParam().path).status, GetParam().status);
}

// A missing last component and a missing directory on the way give different statuses. A path
// without a leading backslash is refused as syntax, and a directory that exists cannot be opened
// as a file.
INSTANTIATE_TEST_SUITE_P(
    Paths, MissingNames,
    ::testing::Values(MissingName{u"\\Device\\Nothing", STATUS_OBJECT_NAME_NOT_FOUND},
                      MissingName{u"\\Nowhere\\Nothing", STATUS_OBJECT_PATH_NOT_FOUND},
                      MissingName{u"\\??\\Nothing", STATUS_OBJECT_NAME_NOT_FOUND},
                      MissingName{u"relative", STATUS_OBJECT_PATH_SYNTAX_BAD},
                      MissingName{u"\\Device", STATUS_OBJECT_TYPE_MISMATCH}));

TEST_F(Namespace, LinkTargetIsReadBackWithoutFollowingTheLink)
{
    UNICODE_STRING name = unicode(u"\\DosDevices\\korvtest");
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    ob::UniqueHandle link;
    ASSERT_EQ(ZwOpenSymbolicLinkObject(link.put(), GENERIC_READ, &attributes), STATUS_SUCCESS);

    WCHAR small[4];
    UNICODE_STRING too_small{0, sizeof small, small};
    ULONG needed = 0;
    EXPECT_EQ(ZwQuerySymbolicLinkObject(link.get(), &too_small, &needed), STATUS_BUFFER_TOO_SMALL);
    // The target has 16 characters, so 32 bytes and 2 more for the terminator make 34, against the
    // 8 bytes offered. The size needed is reported even though the query fails.
    EXPECT_EQ(needed, sizeof(u"\\Device\\Korvtest"));

    WCHAR buffer[64];
    UNICODE_STRING target{0, sizeof buffer, buffer};
    ASSERT_EQ(ZwQuerySymbolicLinkObject(link.get(), &target, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(rtl::view_of(target), u"\\Device\\Korvtest");
    // Length counts bytes without the terminator, so 32 / 2 = 16 is the index just past the text.
    EXPECT_EQ(buffer[target.Length / 2], 0);
}

TEST_F(Namespace, DeletedLinkAndDeviceNoLongerResolve)
{
    UNICODE_STRING link = unicode(u"\\DosDevices\\KORVTEST");
    EXPECT_EQ(IoDeleteSymbolicLink(&link), STATUS_SUCCESS);
    EXPECT_EQ(open(u"\\??\\Korvtest").status, STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(IoDeleteSymbolicLink(&link), STATUS_OBJECT_NAME_NOT_FOUND);
    IoDeleteDevice(device);
    EXPECT_EQ(open(u"\\Device\\Korvtest").status, STATUS_OBJECT_NAME_NOT_FOUND);
}

TEST_F(Namespace, SecondDeviceOrLinkOfTheSameNameCollides)
{
    UNICODE_STRING name = unicode(u"\\Device\\KorvTest");
    PDEVICE_OBJECT second = nullptr;
    // The name differs from the fixture's device in case only, which is enough to collide. The
    // link below collides although it is spelled with the other DOS prefix.
    EXPECT_EQ(IoCreateDevice(driver, 0, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &second), STATUS_OBJECT_NAME_COLLISION);
    UNICODE_STRING link = unicode(u"\\??\\korvtest");
    EXPECT_EQ(IoCreateSymbolicLink(&link, &name), STATUS_OBJECT_NAME_COLLISION);
}

TEST_F(Namespace, DriverDeviceListKeepsNewestFirst)
{
    // A null name makes an unnamed device, which still joins the driver's list.
    PDEVICE_OBJECT newer = create_device(driver, nullptr);
    EXPECT_EQ(driver->DeviceObject, newer);
    EXPECT_EQ(newer->NextDevice, device);
}

TEST(UnicodeStrings, CompareWithAndWithoutCase)
{
    UNICODE_STRING a = unicode(u"\\Device\\Harddisk0\\Partition1");
    UNICODE_STRING b = unicode(u"\\DEVICE\\HARDDISK0\\PARTITION1");
    UNICODE_STRING prefix = unicode(u"\\device");
    EXPECT_TRUE(RtlEqualUnicodeString(&a, &b, TRUE));
    EXPECT_FALSE(RtlEqualUnicodeString(&a, &b, FALSE));
    EXPECT_TRUE(RtlPrefixUnicodeString(&prefix, &a, TRUE));
    EXPECT_FALSE(RtlPrefixUnicodeString(&prefix, &a, FALSE));
    EXPECT_EQ(RtlUpcaseUnicodeChar(u'\u00e4'), u'\u00c4');
    EXPECT_EQ(RtlUpcaseUnicodeChar(u'\u0436'), u'\u0416');
}

TEST(UnicodeStrings, AppendStopsAtTheBufferSize)
{
    WCHAR buffer[8];
    UNICODE_STRING s{0, sizeof buffer, buffer};
    EXPECT_EQ(RtlAppendUnicodeToString(&s, u"\\??\\"), STATUS_SUCCESS);
    EXPECT_EQ(RtlAppendUnicodeToString(&s, u"C:\\"), STATUS_SUCCESS);
    // The buffer holds 8 characters and 4 + 3 are used. Two more would make 9, so the append is
    // refused whole and the string keeps its earlier content.
    EXPECT_EQ(RtlAppendUnicodeToString(&s, u"xy"), STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(rtl::view_of(s), u"\\??\\C:\\");
}

} // namespace
} // namespace nt::test
