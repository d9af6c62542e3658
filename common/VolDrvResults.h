// Result codes the driver reports in its request records.
#pragma once

#define VOLDRV_OK 0
#define VOLDRV_ERR_NO_MEMORY 2
#define VOLDRV_ERR_NEWER_VERSION 3
#define VOLDRV_ERR_BAD_PASSWORD 4
#define VOLDRV_ERR_COMPRESSED 5
#define VOLDRV_ERR_TOO_SMALL 6
#define VOLDRV_ERR_IN_USE 7
#define VOLDRV_ERR_NOT_MOUNTED 8
#define VOLDRV_ERR_BAD_DRIVE 9
