/*
 * Registers the mesh component with the runtime; the header holds its behaviour.
 */
#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(MeshRenderer);
}
