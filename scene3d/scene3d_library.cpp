/*
 * An empty install hook: calling it has no effect.
 */
#include "scene3d/scene3d_library.h"

void InstallScene3D() {}
