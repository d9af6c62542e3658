/*
 * Counts how a file is open and decides whether one more open is compatible with the rest. Each
 * open's access and sharing are kept as flags in its file object, and SHARE_ACCESS holds their
 * sums. Removal subtracts the same flags, so they must not change while the open is counted. No
 * lock is taken here, so callers have to serialise the calls on one SHARE_ACCESS.
 */
#include <ntifs.h>

namespace {

struct Wanted {
    bool read, write, remove;
    bool share_read, share_write, share_delete;
};

Wanted wanted_by(ACCESS_MASK access, ULONG share)
{
    // Execute counts as reading and append as writing, so they conflict in the same way.
    return {(access & (FILE_EXECUTE | FILE_READ_DATA)) != 0,
            (access & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0,
            (access & DELETE) != 0,
            (share & FILE_SHARE_READ) != 0,
            (share & FILE_SHARE_WRITE) != 0,
            (share & FILE_SHARE_DELETE) != 0};
}

void record_in_file(PFILE_OBJECT file, const Wanted &w)
{
    file->ReadAccess = w.read;
    file->WriteAccess = w.write;
    file->DeleteAccess = w.remove;
    file->SharedRead = w.share_read;
    file->SharedWrite = w.share_write;
    file->SharedDelete = w.share_delete;
}

void add(PFILE_OBJECT file, PSHARE_ACCESS share)
{
    share->OpenCount++;
    // The flags are 0 or 1, so the sums count opens: two readers of which one shares writing give
    // Readers 2 and SharedWrite 1.
    share->Readers += file->ReadAccess;
    share->Writers += file->WriteAccess;
    share->Deleters += file->DeleteAccess;
    share->SharedRead += file->SharedRead;
    share->SharedWrite += file->SharedWrite;
    share->SharedDelete += file->SharedDelete;
}

bool wants_data(PFILE_OBJECT file)
{
    return file->ReadAccess || file->WriteAccess || file->DeleteAccess;
}

} // namespace

NTSTATUS IoCheckShareAccess(ACCESS_MASK DesiredAccess, ULONG DesiredShareAccess, PFILE_OBJECT FileObject,
                            PSHARE_ACCESS ShareAccess, BOOLEAN Update)
{
    Wanted w = wanted_by(DesiredAccess, DesiredShareAccess);
    // Stored before the decision, because wants_data and a later IoUpdateShareAccess read the
    // flags from the file object.
    record_in_file(FileObject, w);
    // An open for attributes only takes part in no sharing decision.
    if (!wants_data(FileObject))
        return STATUS_SUCCESS;
    ULONG open = ShareAccess->OpenCount;
    // A shared count below the open count means that some open refuses that access: with two opens
    // and SharedWrite 1, a new writer fails. The second half asks the reverse, whether the new
    // open tolerates what the others already do.
    if ((w.read && ShareAccess->SharedRead < open) || (w.write && ShareAccess->SharedWrite < open) ||
        (w.remove && ShareAccess->SharedDelete < open) || (ShareAccess->Readers && !w.share_read) ||
        (ShareAccess->Writers && !w.share_write) || (ShareAccess->Deleters && !w.share_delete))
        return STATUS_SHARING_VIOLATION;
    if (Update)
        add(FileObject, ShareAccess);
    return STATUS_SUCCESS;
}

void IoSetShareAccess(ACCESS_MASK DesiredAccess, ULONG DesiredShareAccess, PFILE_OBJECT FileObject,
                      PSHARE_ACCESS ShareAccess)
{
    record_in_file(FileObject, wanted_by(DesiredAccess, DesiredShareAccess));
    *ShareAccess = SHARE_ACCESS{};
    if (wants_data(FileObject))
        add(FileObject, ShareAccess);
}

void IoUpdateShareAccess(PFILE_OBJECT FileObject, PSHARE_ACCESS ShareAccess)
{
    if (wants_data(FileObject))
        add(FileObject, ShareAccess);
}

void IoRemoveShareAccess(PFILE_OBJECT FileObject, PSHARE_ACCESS ShareAccess)
{
    // An open that was never counted must not be subtracted, as the unsigned counts would wrap
    // below zero.
    if (!wants_data(FileObject))
        return;
    ShareAccess->OpenCount--;
    ShareAccess->Readers -= FileObject->ReadAccess;
    ShareAccess->Writers -= FileObject->WriteAccess;
    ShareAccess->Deleters -= FileObject->DeleteAccess;
    ShareAccess->SharedRead -= FileObject->SharedRead;
    ShareAccess->SharedWrite -= FileObject->SharedWrite;
    ShareAccess->SharedDelete -= FileObject->SharedDelete;
}
