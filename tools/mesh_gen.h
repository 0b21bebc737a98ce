// The page-turn transition's content: the page texture and the three text meshes.
//
// The page camera sits 2500 units in front of the origin with a vertical field of view of about
// pi / 4, so at the page scale of 2 a page of +-690 x +-517.5 model units fills the 800 x 600
// screen. Model space: x right, y up, z away from the viewer; fronts face the camera (normal
// (0, 0, -1)) and are wound clockwise as the camera sees them, the winding the page pass keeps.
//   page A (69): the page, paper in front, the cover leather behind, a little larger than the
//                screen so that the photograph lies on paper;
//   page B (68): the cover board, front only, behind the page; it is culled while turned away and
//                shows as a leather rim once it has swung round;
//   photograph (70): a screen-sized quad showing the 400 x 300 snapshot in its 512 x 512 texture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/font_gen.h"

namespace content {

// Text meshes in the parser's format.
std::string PageMeshA();
std::string PageMeshB();
std::string SnapshotMesh();

// The page texture: paper on the left half, the cover's leather on the right half.
std::vector<std::uint8_t> PageTexturePng();

// Game A's media.sfp entries: the page texture (0) and the meshes 68, 69 and 70.
std::vector<GeneratedEntry> BrakmerePageEntries();

}  // namespace content
