// Builds one sprite-set record and the pictures it cuts from. Small images are packed into atlas
// pictures named "<prefix>_<n>.png"; large ones get a picture of their own. Animations are set by
// index; indices nobody set are filled with a labelled spare frame so that every animation the
// game might name exists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/formats/sprite_set_format.h"
#include "tools/canvas.h"

namespace content {

struct NamedPicture {
  std::string name;
  std::vector<std::uint8_t> png;
};

class BankBuilder {
 public:
  explicit BankBuilder(std::string prefix, int atlasSize = 1024);

  // Copies an image into an atlas; returns its image-rectangle index.
  int PlaceImage(const Canvas& img);
  // Adds a picture of its own; returns its texture index.
  int AddPicture(const std::string& name, const Canvas& picture);
  // An image rectangle of a texture.
  int Rect(int texture, int x, int y, int w, int h);
  int Piece(int rect, int dx, int dy);
  // A composite of pieces; its box is the union of the pieces' rectangles.
  int Composite(const std::vector<int>& pieces);
  int Frame(int composite, int duration = 10, int extra = 0);

  // One image as one frame: the image's top-left corner sits at (dx, dy) from the instance
  // position. Returns the frame index.
  int ImageFrame(const Canvas& img, int dx, int dy, int duration = 10, int extra = 0);
  int TopLeftFrame(const Canvas& img) { return ImageFrame(img, 0, 0); }
  int CentredFrame(const Canvas& img) { return ImageFrame(img, -img.Width() / 2, -img.Height() / 2); }
  // A frame of one rectangle of a picture placed at (dx, dy).
  int RectFrame(int texture, int x, int y, int w, int h, int dx, int dy, int duration = 10, int extra = 0);

  void SetAnimation(int index, std::vector<int> frames, bool loops = false);
  // The frames of animation `index` as set so far (empty when it was not set).
  std::vector<int> AnimationFrames(int index) const;
  // Convenience: an animation of one frame per image, all with the same anchoring.
  void TopLeftAnimation(int index, const std::vector<Canvas>& images, bool loops = false);
  void CentredAnimation(int index, const std::vector<Canvas>& images, bool loops = false);

  // Frames need 4-byte extra values (scene items) when set.
  void UseFrameExtras() { frameExtras_ = true; }

  // Serialises the record and encodes every picture. False when a value does not fit.
  bool Finish(std::vector<std::uint8_t>& record, std::vector<NamedPicture>& pictures);

  const formats::SpriteSetSource& Source() const { return src_; }

 private:
  struct Atlas {
    Canvas canvas;
    int texture;
    int shelfX = 0, shelfY = 0, shelfH = 0, usedW = 0, usedH = 0;
  };
  int TextureIndex(const std::string& name);

  std::string prefix_;
  int atlasSize_;
  bool frameExtras_ = false;
  formats::SpriteSetSource src_;
  std::vector<Atlas> atlases_;
  std::vector<std::pair<std::string, Canvas>> pictures_;  // non-atlas pictures, by texture order
  std::map<int, formats::SpriteSetSource::Animation> animations_;
};

}  // namespace content
