// Result codes the driver reports in its request records.
#pragma once

#define VOLDRV_OK 0
#define VOLDRV_ERR_NO_MEMORY 2
#define VOLDRV_ERR_NEWER_VERSION 3
#define VOLDRV_ERR_BAD_PASSWORD 4
