// Placeholder until the mesh loader lands.
#include "render3d/mesh.h"

namespace render3d {

Mesh FlowerMesh{};
Mesh TubeMesh{};

void LoadMesh(const char*, Mesh&, int) {}
std::string CheckMeshFile(const std::string&) { return {}; }

}  // namespace render3d
