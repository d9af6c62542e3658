// Makes sure that an application password exists and has just been given, before a step that
// the password guards.
#pragma once

#include "engine/PasswordStore.h"

// TRUE when the caller may go on.
BOOL RequireAppPassword(CPasswordStore &passwords);
