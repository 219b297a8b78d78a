/*
 * Logs one of two messages at Start, chosen by the platform's networkReachable flag.
 */
#include "state/boot/checkInternet.h"

namespace scope {
SCOPE_REGISTER(checkInternet);

void checkInternet::Start() {
    runtime().log().Log(runtime().platform().networkReachable ? "Network Availbe" : "Network not Availbe");
}

}  // namespace scope
