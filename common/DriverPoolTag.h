// Every allocation of the volume driver and of its crypto context carries this pool tag,
// which the pool shows as "VKMM".
#pragma once

#define VOLDRV_POOL_TAG (static_cast<unsigned>('V') | static_cast<unsigned>('K') << 8 | \
                         static_cast<unsigned>('M') << 16 | static_cast<unsigned>('M') << 24)
