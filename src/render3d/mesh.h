#pragma once
// The Mesh record: a flat int32 array, an 8-slot header of counts followed
// by the object's arrays back to back (offsets follow from the counts).

#include <array>
#include <cstdint>
#include <string>

namespace render3d {

inline constexpr int MeshSlots = 65536;
using Mesh = std::array<std::int32_t, MeshSlots>;

// Header slots.
inline constexpr int VertexCountSlot = 0;
inline constexpr int VertexNormalCountSlot = 1;
inline constexpr int FaceCountSlot = 2;
inline constexpr int FaceNormalCountSlot = 3;
inline constexpr int TexCoordCountSlot = 4;
inline constexpr int AttributeCountSlot = 5;
inline constexpr int MeshHeaderSlots = 8;

extern Mesh FlowerMesh;
extern Mesh TubeMesh;

// Reads a 3DF file into a record; swapAxes turns (x, y, z) into (x, z, -y).
void LoadMesh(const char* path, Mesh& mesh, int swapAxes);

// Checks a 3DF file before start-up: readable, as long as its counts
// announce, fitting the record, face indices inside the vertex array.
// Returns an empty string when it is sound, else what is wrong.
std::string CheckMeshFile(const std::string& path);

}  // namespace render3d
