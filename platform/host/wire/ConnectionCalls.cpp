/*
 * Expands the connection's call table into its codec definitions.
 */
#include "host/wire/ConnectionCalls.h"

namespace host::connection {

KORV_WIRE_DEFINE_CODEC(KORV_CONNECTION_CALLS)

} // namespace host::connection
