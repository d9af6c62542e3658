// Holding a volume creation between two of its writes, while the user is asked whether to
// cancel it. The writer never stops holding a lock or with a half-written buffer: it waits at
// the top of its next write.
#pragma once

#include <windef.h>

void PauseCreation();
void ResumeCreation();

// Called by the writer before each write: waits while the creation is paused; FALSE once the
// creation is cancelled.
BOOL CreationMayWrite();
