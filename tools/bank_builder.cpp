// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")

#include "tools/bank_builder.h"

#include <algorithm>

namespace content {

namespace {

// Each image sits 1 px inside a slot 2 px wider and taller than itself, leaving a 2 px gap between
// neighbours.
constexpr int kPadding = 2;

// Returns the smallest power of two that is at least v, for example 300 gives 512; any v of 1 or
// less gives 1.
int RoundUpPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// A grey 24x24 square showing its animation index, used by Finish for animation slots that were
// never set.
Canvas SpareImage(int index) {
  Canvas c(24, 24);
  c.FillRoundRect(0, 0, 24, 24, 4, Argb(160, 120, 120, 120));
  TextStyle s;
  s.size = 9;
  c.Text(std::to_string(index), 12, 5, s, Align::kCenter);
  return c;
}

}  // namespace

BankBuilder::BankBuilder(std::string prefix, int atlasSize)
    : prefix_(std::move(prefix)), atlasSize_(atlasSize) {
  src_.flags = formats::kSsTextureNames | formats::kSsImageRects | formats::kSsRectTextureIndex |
               formats::kSsPieces | formats::kSsComposites | formats::kSsCompositeBox | formats::kSsFrames |
               formats::kSsFrameDuration | formats::kSsAnimations;
  // Most fields take two bytes; animation flags and piece extras one byte (they are small).
  src_.wordMask = 0x1FFF & ~formats::kSfPieceExtra;
  src_.byteMask = formats::kSfAnimationFlags | formats::kSfPieceExtra;
}

// A linear search gives a repeated name its existing index; a new name is appended, so indices are
// positions in src_.names.
int BankBuilder::TextureIndex(const std::string& name) {
  for (size_t i = 0; i < src_.names.size(); ++i)
    if (src_.names[i] == name) return static_cast<int>(i);
  src_.names.push_back(name);
  return static_cast<int>(src_.names.size()) - 1;
}

int BankBuilder::PlaceImage(const Canvas& img) {
  const int w = img.Width(), h = img.Height();
  // An image that cannot fit with its padding gets a picture of its own named
  // "<prefix>_big<n>.png", and the rectangle covers all of it.
  if (w + kPadding > atlasSize_ || h + kPadding > atlasSize_) {
    std::string name = prefix_ + "_big" + std::to_string(pictures_.size()) + ".png";
    int tex = AddPicture(name, img);
    return Rect(tex, 0, 0, w, h);
  }
  // Only the newest atlas is tried; earlier atlases never receive more images.
  Atlas* atlas = atlases_.empty() ? nullptr : &atlases_.back();
  // fits may start a new shelf, and so changes the atlas. With atlasSize 1024, shelfX 1000 and w
  // 30, 1000 + 30 + 2 > 1024, so the shelf moves down by its height. fits then reports whether the
  // image's height still fits below that point.
  auto fits = [&](Atlas& a) {
    if (a.shelfX + w + kPadding > atlasSize_) {  // next shelf
      a.shelfY += a.shelfH;
      a.shelfX = 0;
      a.shelfH = 0;
    }
    return a.shelfY + h + kPadding <= atlasSize_;
  };
  if (!atlas || !fits(*atlas)) {
    Atlas fresh;
    fresh.canvas = Canvas(atlasSize_, atlasSize_);
    // The atlas name is registered as soon as the atlas is created, so its texture index comes
    // before any texture added later.
    fresh.texture = TextureIndex(prefix_ + "_" + std::to_string(atlases_.size()) + ".png");
    atlases_.push_back(std::move(fresh));
    atlas = &atlases_.back();
  }
  const int x = atlas->shelfX + 1, y = atlas->shelfY + 1;
  atlas->canvas.Draw(img, x, y);
  atlas->shelfX += w + kPadding;
  atlas->shelfH = std::max(atlas->shelfH, h + kPadding);
  // usedW and usedH track the furthest extent reached; Finish crops the atlas to them.
  atlas->usedW = std::max(atlas->usedW, atlas->shelfX);
  atlas->usedH = std::max(atlas->usedH, atlas->shelfY + atlas->shelfH);
  return Rect(atlas->texture, x, y, w, h);
}

int BankBuilder::AddPicture(const std::string& name, const Canvas& picture) {
  int tex = TextureIndex(name);
  pictures_.emplace_back(name, picture);
  return tex;
}

int BankBuilder::Rect(int texture, int x, int y, int w, int h) {
  formats::SpriteSetSource::Rect r;
  // The texture index is stored in a single byte.
  r.texture = static_cast<std::uint8_t>(texture);
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  src_.rects.push_back(r);
  return static_cast<int>(src_.rects.size()) - 1;
}

int BankBuilder::Piece(int rect, int dx, int dy) {
  src_.pieces.push_back({rect, dx, dy, 0});
  return static_cast<int>(src_.pieces.size()) - 1;
}

// The box is the union of each piece's rectangle moved by its (dx, dy). Pieces at (-10, -5) sized
// 20x10 and at (0, 0) sized 30x30 give a box at (-10, -5) of 40x35. An empty list leaves all four
// box values at 0. Piece indices are used without range checks.
int BankBuilder::Composite(const std::vector<int>& pieces) {
  formats::SpriteSetSource::Composite c;
  c.pieces = pieces;
  bool first = true;
  int l = 0, t = 0, r = 0, b = 0;
  for (int p : pieces) {
    const auto& pc = src_.pieces[static_cast<size_t>(p)];
    const auto& rc = src_.rects[static_cast<size_t>(pc.rect)];
    int pl = pc.dx, pt = pc.dy, pr = pc.dx + rc.width, pb = pc.dy + rc.height;
    if (first) {
      l = pl, t = pt, r = pr, b = pb;
      first = false;
    } else {
      l = std::min(l, pl), t = std::min(t, pt), r = std::max(r, pr), b = std::max(b, pb);
    }
  }
  c.boxX = l;
  c.boxY = t;
  c.boxWidth = r - l;
  c.boxHeight = b - t;
  src_.composites.push_back(std::move(c));
  return static_cast<int>(src_.composites.size()) - 1;
}

int BankBuilder::Frame(int composite, int duration, int extra) {
  formats::SpriteSetSource::Frame f;
  f.composite = composite;
  f.duration = duration;
  f.extra = extra;
  src_.frames.push_back(f);
  return static_cast<int>(src_.frames.size()) - 1;
}

int BankBuilder::ImageFrame(const Canvas& img, int dx, int dy, int duration, int extra) {
  int rect = PlaceImage(img);
  // Each call appends one rectangle, piece, composite and frame, and returns the new frame's
  // index.
  return Frame(Composite({Piece(rect, dx, dy)}), duration, extra);
}

int BankBuilder::RectFrame(int texture, int x, int y, int w, int h, int dx, int dy, int duration, int extra) {
  return Frame(Composite({Piece(Rect(texture, x, y, w, h), dx, dy)}), duration, extra);
}

void BankBuilder::SetAnimation(int index, std::vector<int> frames, bool loops) {
  formats::SpriteSetSource::Animation a;
  a.flags = loops ? formats::kAnimationLoops : 0;
  a.frames = std::move(frames);
  // Setting an index again replaces the earlier animation at that index.
  animations_[index] = std::move(a);
}

std::vector<int> BankBuilder::AnimationFrames(int index) const {
  const auto it = animations_.find(index);
  if (it == animations_.end()) return {};
  return {it->second.frames.begin(), it->second.frames.end()};
}

void BankBuilder::TopLeftAnimation(int index, const std::vector<Canvas>& images, bool loops) {
  std::vector<int> frames;
  for (const Canvas& c : images) frames.push_back(TopLeftFrame(c));
  SetAnimation(index, std::move(frames), loops);
}

void BankBuilder::CentredAnimation(int index, const std::vector<Canvas>& images, bool loops) {
  std::vector<int> frames;
  for (const Canvas& c : images) frames.push_back(CentredFrame(c));
  SetAnimation(index, std::move(frames), loops);
}

bool BankBuilder::Finish(std::vector<std::uint8_t>& record, std::vector<NamedPicture>& pictures) {
  if (frameExtras_) {
    src_.flags |= formats::kSsFrameExtra;
    src_.wordMask |= formats::kSfFrameExtra;
    // Setting the frame-extra bit in both masks selects four bytes per value.
    src_.byteMask |= formats::kSfFrameExtra;  // both masks: four bytes
  }
  const int last = animations_.empty() ? -1 : animations_.rbegin()->first;
  src_.animations.clear();
  // Walks from 0 up to the highest index that was set, filling each gap with a spare frame. Spares
  // go through PlaceImage, so this step has to run before the atlases are cropped below.
  for (int i = 0; i <= last; ++i) {
    auto it = animations_.find(i);
    if (it != animations_.end()) {
      src_.animations.push_back(it->second);
    } else {
      formats::SpriteSetSource::Animation a;
      a.frames = {CentredFrame(SpareImage(i))};
      src_.animations.push_back(a);
    }
  }
  // Atlases shrink to the power-of-two size that holds what was placed.
  std::vector<std::pair<int, Canvas>> byTexture;
  for (Atlas& a : atlases_) {
    // Each side is rounded up to a power of two, capped at atlasSize, and taken as at least 1.
    // With atlasSize 1024, usedW 600 and usedH 130 give 1024x256.
    int w = std::min(atlasSize_, RoundUpPow2(std::max(a.usedW, 1)));
    int h = std::min(atlasSize_, RoundUpPow2(std::max(a.usedH, 1)));
    byTexture.emplace_back(a.texture, a.canvas.Crop(0, 0, w, h));
  }
  for (auto& [name, canvas] : pictures_) byTexture.emplace_back(TextureIndex(name), canvas);
  // Sorting by texture index makes the output pictures follow the order of src_.names.
  std::sort(byTexture.begin(), byTexture.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  pictures.clear();
  for (auto& [tex, canvas] : byTexture) {
    std::vector<std::uint8_t> png = canvas.EncodePng();
    // A picture that fails to encode makes Finish return false before the record is written.
    if (png.empty()) return false;
    pictures.push_back({src_.names[static_cast<size_t>(tex)], std::move(png)});
  }
  return formats::WriteSpriteSet(src_, record);
}

}  // namespace content
