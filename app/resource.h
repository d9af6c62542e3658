// Resource ids of Korvana.rc.
#pragma once

#define IDS_DRIVER_LOAD_FAILED 146
