// What the creation wizard's pages use of the engine. The application object will own these;
// until it exists, whoever opens the wizard hands them in.
#pragma once

class CDriverClient;
class CVolumeStore;
class CActivityLog;

struct CWizardServices {
    CDriverClient *DriverClient = nullptr;
    CVolumeStore *VolumeStore = nullptr;
    CActivityLog *ActivityLog = nullptr;
};
