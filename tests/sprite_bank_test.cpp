/*
 * Checks that sprite-set records survive a round trip from SpriteSetSource through WriteSpriteSet
 * and ParseSpriteSetRecord, and that CSpriteBank loads such records from a pack named media.sfp.
 * Section flags choose which lists and optional fields a record stores. A word mask and a byte
 * mask choose how many bytes each stored field takes. Bank tests write the pack through the
 * fixture first, then call Load with a pack entry index. Load returns 0 on success and 1 on
 * failure, and every failure shown leaves the bank empty and unloaded.
 */
#include "engine/sprite_bank.h"

#include <gtest/gtest.h>

#include "engine/formats/sprite_set_format.h"
#include "engine/pack_file.h"
#include "tests/resource_test_fixture.h"

namespace {

using namespace formats;

// A write failure is reported as a test failure, but the bytes are still returned, so the caller's
// own checks fail as well.
std::vector<std::uint8_t> Record(const SpriteSetSource& s) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(WriteSpriteSet(s, bytes));
  return bytes;
}

// A record with every section and every optional field.
SpriteSetSource FullSource() {
  SpriteSetSource s;
  // Every section flag and every optional-field flag is set, so both the field-by-field test and
  // the truncation test cover the whole layout.
  s.flags = kSsTextureNames | kSsImageRects | kSsRectTextureIndex | kSsPieces | kSsPieceExtra |
            kSsComposites | kSsCompositeBox | kSsCompositePoints | kSsPointValue | kSsFrames |
            kSsFrameDuration | kSsFrameMotion | kSsFrameExtra | kSsAnimations;
  s.wordMask = 0x3FFF;  // every field 2 bytes
  s.names = {"pic.png"};
  // Each rect is texture index, x, y, width, height; the second one uses negative x and y to check
  // signed reads.
  s.rects = {{0, 1, 2, 30, 40}, {0, -5, -6, 7, 8}};
  // Each piece is image rect, dx, dy, extra.
  s.pieces = {{1, -3, 4, 9}, {0, 10, 0, 200}};
  SpriteSetSource::Composite c;
  c.pieces = {0, 1};
  c.boxX = -1;
  c.boxY = 2;
  c.boxWidth = 30;
  c.boxHeight = 40;
  c.points = {{1, -2, 3}, {4, 5, 6}};
  s.composites = {c};
  // Composite 0, duration 12, dx -1, dy 2, extra 77.
  s.frames = {{0, 12, -1, 2, 77}};
  s.animations = {{kAnimationLoops, {0, 0}}};
  return s;
}

TEST(SpriteSetRecordTest, ReadsEverySectionAndField) {
  const std::vector<std::uint8_t> bytes = Record(FullSource());
  SpriteSetRecord r;
  ASSERT_TRUE(ParseSpriteSetRecord(bytes.data(), bytes.size(), r));
  EXPECT_EQ(r.nameCount, 1);
  ASSERT_EQ(r.names, std::vector<std::string>{"pic.png"});
  ASSERT_EQ(r.imageRects.size(), 2u);
  const ImageRect& ir = r.imageRects[1];
  EXPECT_EQ(ir.x, -5);
  EXPECT_EQ(ir.y, -6);
  EXPECT_EQ(ir.width, 7);
  EXPECT_EQ(ir.height, 8);
  // The source rectangle is derived from the fields: right = x + width = -5 + 7 = 2, and bottom =
  // y + height = -6 + 8 = 2.
  EXPECT_EQ(ir.source.left, -5);
  EXPECT_EQ(ir.source.top, -6);
  EXPECT_EQ(ir.source.right, 2);
  EXPECT_EQ(ir.source.bottom, 2);
  ASSERT_EQ(r.pieces.size(), 2u);
  EXPECT_EQ(r.pieces[0].imageRect, 1);
  EXPECT_EQ(r.pieces[0].dx, -3);
  EXPECT_EQ(r.pieces[0].dy, 4);
  EXPECT_EQ(r.pieces[1].extra, 200);
  ASSERT_EQ(r.composites.size(), 1u);
  const Composite& c = r.composites[0];
  EXPECT_EQ(c.pieces, (std::vector<int>{0, 1}));
  EXPECT_EQ(c.box.x, -1);
  EXPECT_EQ(c.box.y, 2);
  EXPECT_EQ(c.box.width, 30);
  EXPECT_EQ(c.box.height, 40);
  ASSERT_EQ(c.points.size(), 2u);
  EXPECT_EQ(c.points[0].y, -2);
  EXPECT_EQ(c.points[1].value, 6);
  ASSERT_EQ(r.frames.size(), 1u);
  EXPECT_EQ(r.frames[0].duration, 12);
  EXPECT_EQ(r.frames[0].dx, -1);
  EXPECT_EQ(r.frames[0].dy, 2);
  EXPECT_EQ(r.frames[0].extra, 77);
  ASSERT_EQ(r.animations.size(), 1u);
  // kAnimationLoops is read back as the flag value 1.
  EXPECT_EQ(r.animations[0].flags, 1);
  EXPECT_EQ(r.animations[0].frames, (std::vector<int>{0, 0}));
}

TEST(SpriteSetRecordTest, FieldWidthsFollowTheMasks) {
  struct Case {
    std::uint16_t wordMask, byteMask;
    int width;                    // bytes per field
    std::vector<std::uint8_t> x;  // the x field as stored
    int expectX;
    std::vector<std::uint8_t> w;  // the width field as stored
    int expectW;
  };
  // A word mask of 0 with a byte mask of 1 gives 1-byte fields, 1 and 0 give 2 bytes, and both set
  // give 4. Little-endian x is signed, so 0xFF reads -1. Width of 1 or 2 bytes is unsigned (255,
  // 65535). At 4 bytes both are signed 32-bit: 0x80000001 is INT32_MIN + 1 and 0xFFFFFFFF is -1.
  const Case cases[] = {
      {0, 1, 1, {0xFF}, -1, {0xFF}, 255},
      {1, 0, 2, {0xFF, 0xFF}, -1, {0xFF, 0xFF}, 65535},
      {1, 1, 4, {0xFE, 0xFF, 0xFF, 0xFF}, -2, {0x00, 0x00, 0x01, 0x00}, 65536},
      {1, 1, 4, {0x01, 0x00, 0x00, 0x80}, INT32_MIN + 1, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ByteWriter w;
    // The record is built by hand: the version byte '0', the 16-bit flags, word mask and byte
    // mask, one zero byte, then a 16-bit count of one rect followed by its four fields. Mask bit 0
    // sets the width of all four rect fields here.
    w.U8('0');
    w.U16(kSsImageRects);
    w.U16(c.wordMask);
    w.U16(c.byteMask);
    w.U8(0);
    w.U16(1);
    w.Bytes(c.x.data(), c.x.size());  // x
    w.Bytes(c.x.data(), c.x.size());  // y
    w.Bytes(c.w.data(), c.w.size());  // width
    w.Bytes(c.w.data(), c.w.size());  // height
    SpriteSetRecord r;
    ASSERT_TRUE(ParseSpriteSetRecord(w.Data().data(), w.Size(), r));
    ASSERT_EQ(r.imageRects.size(), 1u);
    EXPECT_EQ(r.imageRects[0].x, c.expectX);
    EXPECT_EQ(r.imageRects[0].y, c.expectX);
    EXPECT_EQ(r.imageRects[0].width, c.expectW);
    EXPECT_EQ(r.imageRects[0].height, c.expectW);
    // One byte fewer is a record cut short.
    EXPECT_FALSE(ParseSpriteSetRecord(w.Data().data(), w.Size() - 1, r));
  }
}

TEST(SpriteSetRecordTest, AbsentSectionsAndFieldsTakeTheirDefaults) {
  SpriteSetSource s;
  // Only section flags are set, so each optional field takes its default whatever the source
  // holds. Texture index 5 reads 0, piece extra 99 reads 0, box width 50 reads 0, and there are no
  // points. Frame duration 50 reads 1, and dx and extra read 0.
  s.flags = kSsImageRects | kSsPieces | kSsComposites | kSsFrames | kSsAnimations;
  s.byteMask = 0x3FFF;
  s.names = {"not", "read"};  // the count is stored, the names section is not
  s.rects = {{5, 1, 2, 3, 4}};
  s.pieces = {{0, 1, 1, 99}};
  SpriteSetSource::Composite c;
  c.pieces = {0};
  c.boxWidth = 50;
  c.points = {{1, 1, 1}};
  s.composites = {c};
  s.frames = {{0, 50, 3, 3, 9}};
  s.animations = {{0, {0}}};
  const std::vector<std::uint8_t> bytes = Record(s);
  SpriteSetRecord r;
  ASSERT_TRUE(ParseSpriteSetRecord(bytes.data(), bytes.size(), r));
  EXPECT_EQ(r.nameCount, 2);
  EXPECT_TRUE(r.names.empty());
  EXPECT_EQ(r.imageRects[0].textureIndex, 0);
  EXPECT_EQ(r.pieces[0].extra, 0);
  EXPECT_EQ(r.composites[0].box.width, 0);
  EXPECT_TRUE(r.composites[0].points.empty());
  EXPECT_EQ(r.frames[0].duration, 1);
  EXPECT_EQ(r.frames[0].dx, 0);
  EXPECT_EQ(r.frames[0].extra, 0);

  // No sections at all: empty lists.
  const std::vector<std::uint8_t> none = Record(SpriteSetSource{});
  // A source with no flags at all still parses and gives empty lists.
  ASSERT_TRUE(ParseSpriteSetRecord(none.data(), none.size(), r));
  EXPECT_TRUE(r.imageRects.empty() && r.pieces.empty() && r.composites.empty() && r.frames.empty() &&
              r.animations.empty());
}

// Each test writes set0.spr, set1.spr, a.png, c.png and empty.spr as pack entries 0 to 4, and Load
// is given one of these indices.
class SpriteBankTest : public ResourceFolderTest {
 protected:
  // media.sfp: 0 and 1 sprite sets, then pictures (their bytes do not matter without a device).
  void WriteMedia(const std::vector<std::uint8_t>& set0, const std::vector<std::uint8_t>& set1) {
    WritePack("media.sfp",
              {{"set0.spr", set0}, {"set1.spr", set1}, {"a.png", {1}}, {"c.png", {2}}, {"empty.spr", {}}});
  }
};

TEST_F(SpriteBankTest, LoadRegistersNamedPicturesInOrderSkippingMissingOnes) {
  SpriteSetSource s;
  s.flags = kSsTextureNames;
  // a.png is pack entry 2, missing.png registers nothing, and c.png is entry 3 and takes texture
  // position 1. The repeated a.png adds no third texture.
  s.names = {"a.png", "missing.png", "c.png", "a.png"};
  SpriteSetSource noNames = s;
  // Clearing the flags keeps the stored name count but drops the names section.
  noNames.flags = 0;
  WriteMedia(Record(s), Record(noNames));

  CSpriteBank bank;
  ASSERT_EQ(bank.Load(0), 0);
  EXPECT_TRUE(bank.IsLoaded());
  EXPECT_EQ(bank.Group(), 0);
  ASSERT_EQ(bank.Textures().Count(), 2);
  EXPECT_EQ(bank.Textures().GetEntry(0)->packEntryId, 2);
  EXPECT_EQ(bank.Textures().GetEntry(1)->packEntryId, 3);  // the third name takes position 1
  // The pack handle is null again once Load has returned.
  EXPECT_EQ(g_packFile.Handle(), nullptr);

  ASSERT_EQ(bank.Load(1), 0);  // a name count without the names flag registers nothing
  EXPECT_EQ(bank.Textures().Count(), 0);
}

TEST_F(SpriteBankTest, FailedLoadsLeaveTheBankUnloaded) {
  std::vector<std::uint8_t> badVersion = Record(FullSource());
  // Changing the leading version byte from '0' to '1' makes the record fail to load.
  badVersion[0] = '1';
  WriteMedia(Record(FullSource()), badVersion);
  CSpriteBank bank;
  EXPECT_EQ(bank.Load(1), 1);
  EXPECT_FALSE(bank.IsLoaded());
  EXPECT_EQ(bank.Load(4), 1);  // an empty entry
  EXPECT_EQ(bank.Load(9), 1);  // no such entry
  EXPECT_FALSE(bank.IsLoaded());

  // A failed reload of a loaded bank leaves it emptied.
  ASSERT_EQ(bank.Load(0), 0);
  // Load(0) succeeded, so this failing Load(1) must clear the rects, animations and textures
  // instead of keeping the old contents.
  EXPECT_EQ(bank.Load(1), 1);
  EXPECT_FALSE(bank.IsLoaded());
  EXPECT_EQ(bank.ImageRectCount(), 0);
  EXPECT_EQ(bank.AnimationCount(), 0);
  EXPECT_EQ(bank.Textures().Count(), 0);
}

TEST_F(SpriteBankTest, ReloadReplacesTheListsAndTextures) {
  SpriteSetSource small;
  small.flags = kSsImageRects;
  small.byteMask = 0xFF;
  small.rects = {{0, 1, 1, 1, 1}};
  WriteMedia(Record(FullSource()), Record(small));
  CSpriteBank bank;
  ASSERT_EQ(bank.Load(0), 0);
  EXPECT_EQ(bank.ImageRectCount(), 2);
  EXPECT_EQ(bank.PieceCount(), 2);
  EXPECT_EQ(bank.Textures().Count(), 0);  // "pic.png" is not in the pack
  // A successful reload sets Group to the new index and replaces every list. Sections the new
  // record lacks come back empty.
  ASSERT_EQ(bank.Load(1), 0);
  EXPECT_EQ(bank.Group(), 1);
  EXPECT_EQ(bank.ImageRectCount(), 1);
  EXPECT_EQ(bank.PieceCount(), 0);
  EXPECT_EQ(bank.CompositeCount(), 0);
  EXPECT_EQ(bank.FrameCount(), 0);
  EXPECT_EQ(bank.AnimationCount(), 0);
  // Unload returns 0 and empties the lists.
  EXPECT_EQ(bank.Unload(), 0);
  EXPECT_FALSE(bank.IsLoaded());
  EXPECT_EQ(bank.ImageRectCount(), 0);
}

TEST_F(SpriteBankTest, EveryTruncationOfARecordFailsTheLoad) {
  const std::vector<std::uint8_t> full = Record(FullSource());
  CSpriteBank bank;
  // Each prefix, from 1 byte up to one byte short of the record, is written as entry 0 and must
  // fail. The same bank is reused, so each failed load must also leave it unloaded. The full
  // record then loads again.
  for (std::size_t keep = 1; keep < full.size(); ++keep) {
    SCOPED_TRACE(keep);
    WriteMedia(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(keep)),
               full);
    EXPECT_EQ(bank.Load(0), 1);
    EXPECT_FALSE(bank.IsLoaded());
  }
  WriteMedia(full, full);
  EXPECT_EQ(bank.Load(0), 0);
}

TEST_F(SpriteBankTest, ElementCountsBeyondTheRecordFailFast) {
  // A composite count of 65535 in a record of a few bytes.
  ByteWriter w;
  // Version '0', the composites flag, word mask 0, byte mask 0x10 and a zero byte are followed by
  // a 16-bit composite count of 65535 and one trailing byte. Load must return 1, since the record
  // holds far fewer bytes than that count needs.
  w.U8('0');
  w.U16(kSsComposites);
  w.U16(0);
  w.U16(0x10);
  w.U8(0);
  w.U16(0xFFFF);
  w.U8(0);
  WriteMedia(w.Take(), {});
  CSpriteBank bank;
  EXPECT_EQ(bank.Load(0), 1);
}

TEST_F(SpriteBankTest, FieldInNeitherMaskReadsAs666AndIsLogged) {
  SpriteSetSource s;
  s.flags = kSsFrames;
  s.byteMask = 0x100;  // frame composite only; the duration field is absent
  s.frames = {{3}};
  std::vector<std::uint8_t> bytes = Record(s);
  // The flags sit in bytes 1 and 2, low byte first, after the version byte. OR-ing in
  // kSsFrameDuration after writing marks duration present with no bytes stored for it and no bit
  // in either mask.
  bytes[1] |= static_cast<std::uint8_t>(kSsFrameDuration & 0xFF);
  bytes[2] |= static_cast<std::uint8_t>(kSsFrameDuration >> 8);  // duration now "present" with no width
  WriteMedia(bytes, {});
  CSpriteBank bank;
  // The load still succeeds: no bytes are read for duration, so the composite stays 3 and the
  // duration reads 666, and the parse logs the invalid-params line.
  ASSERT_EQ(bank.Load(0), 0);
  ASSERT_EQ(bank.FrameCount(), 1);
  EXPECT_EQ(bank.GetFrame(0)->composite, 3);
  EXPECT_EQ(bank.GetFrame(0)->duration, 666);
  EXPECT_NE(LogText().find("\tReadVariableFormat -> invalid params"), std::string::npos);
}

}  // namespace
