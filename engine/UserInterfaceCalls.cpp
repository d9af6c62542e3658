/*
 * Keeps the engine's pointer to its user interface, NULL until one is set and never deleted here.
 */
#include "engine/UserInterfaceCalls.h"

static CEngineUserInterface *EngineUserInterface = NULL;

void SetEngineUserInterface(CEngineUserInterface *userInterface)
{
    EngineUserInterface = userInterface;
}

CEngineUserInterface *GetEngineUserInterface()
{
    return EngineUserInterface;
}
