// What every display shares: the sharp scaler against its definition, the
// bands of a picture that changed, where a key press goes, and the presenter
// between the machine and a display's screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/key_router.h"
#include "display/picture_changes.h"
#include "display/presenter.h"
#include "display/sharp_scaler.h"
#include "machine/machine.h"

namespace {

using display::SharpScaler;
using picture::RgbPicture;

// One screen column or row of the definition: the enlargement by the smallest
// whole number that reaches the screen, sampled bilinearly at the screen
// pixel's centre, the weight rounded to 256ths.
struct Sample {
  // Indices of picture columns or rows, not screen ones. The two are equal where the sampling
  // point and its neighbour lie within one enlarged pixel.
  int first;
  int second;
  // The weight of second in 256ths, from 0 for first alone to 256 for second alone.
  int share;
};

// For 320 picture columns on 933 screen columns the factor is 3 and the enlargement 960 wide.
// Screen column 2 samples at 2.5 * 960 / 933 - 0.5, about 2.072, between enlarged columns 2 and 3.
// They belong to picture columns 0 and 1, so the result is {0, 1, 19}. Column 0 samples at about
// 0.014, between two enlarged columns of picture column 0, and gives {0, 0, 0}. Both sizes must be
// above zero.
Sample sample(int picture_size, int screen_size, int position) {
  // A division rounded up: 1280 over 320 gives 4, 1440 gives 5, and a screen smaller than the
  // picture gives 1, so the enlargement is never smaller than the screen.
  int factor = (screen_size + picture_size - 1) / picture_size;
  int enlarged = picture_size * factor;
  // The two halves go from a pixel's index to its centre and back. At a whole multiple the
  // enlargement equals the screen, so the result is the position itself and nothing is blended.
  double at = std::clamp((position + 0.5) * enlarged / screen_size - 0.5, 0.0, enlarged - 1.0);
  int before = static_cast<int>(at);
  // The last enlarged pixel has no neighbour and stands in for it, which keeps the index inside
  // the picture.
  int after = std::min(before + 1, enlarged - 1);
  int share = static_cast<int>(std::lround((at - before) * 256));
  // Dividing by the factor leads from the enlargement back to the picture. Dropping the share
  // within one picture pixel changes no colour, since mix of a pixel with itself returns it at any
  // share.
  return {before / factor, after / factor, before / factor == after / factor ? 0 : share};
}

// Each channel on its own, rounded to the nearest.
uint32_t mix(uint32_t first, uint32_t second, int share) {
  // The top byte stays 0, as the loop ends before it.
  uint32_t mixed = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t a = first >> shift & 0xFF, b = second >> shift & 0xFF;
    // The weights add up to 256, and 128 is half of that: 0 and 255 at share 128 give (255 * 128 +
    // 128) >> 8 = 128. The largest sum, 255 * 256 + 128, still shifts down to 255, so no channel
    // spills into the next.
    mixed |= ((a * (256 - share) + b * share + 128) >> 8) << shift;
  }
  return mixed;
}

// The screen pixel as the definition makes it: the picture rows enlarged and
// resampled across, then the two rows resampled down.
uint32_t defined_pixel(const RgbPicture& picture, int width, int height, int x, int y) {
  Sample across = sample(picture.width(), width, x);
  Sample down = sample(picture.height(), height, y);
  // The columns and their share are the same for both rows, so only the row is passed. Rows follow
  // each other without a gap, picture.width() pixels apart.
  auto across_row = [&](int row) {
    const uint32_t* pixels = &picture[size_t(row) * picture.width()];
    return mix(pixels[across.first], pixels[across.second], across.share);
  };
  // The order matters to the last bit: mix rounds at each use, so going down first and across
  // second could end one off.
  return mix(across_row(down.first), across_row(down.second), down.share);
}

// The caller's generator moves on from picture to picture, and the fixed seeds in the tests make
// each run draw the same ones. The mask leaves the top byte 0, as it is in what defined_pixel
// returns.
std::unique_ptr<RgbPicture> random_picture(std::mt19937& random, int width, int height) {
  auto picture = std::make_unique<RgbPicture>(width, height);
  for (size_t index = 0; index < picture->size(); ++index) (*picture)[index] = random() & 0xFFFFFF;
  return picture;
}

// Mode 13h's picture and text mode's.
const int picture_sizes[][2] = {{picture::picture_width, picture::picture_height},
                                {picture::text_picture_width, picture::text_picture_height}};

// Screen sizes of every kind: whole multiples, the window's usual 1280 × 960,
// full screens at 4:3 and at 8:5, odd sizes, and smaller than the picture.
const int sizes[][2] = {{1280, 960}, {1440, 1080}, {1728, 1080}, {1920, 1440}, {320, 200}, {640, 400}, {960, 720},
                        {933, 700},  {1067, 800}, {2880, 1800}, {333, 250},   {267, 200}, {100, 63},  {1, 1}};

std::string size_name(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// A marker for pixels the scaler must leave alone.
constexpr uint32_t untouched = 0xDEADBEEF;

// Each pixel is compared with defined_pixel exactly, with no tolerance, so a faster path that
// rounds one channel differently by one fails here.
TEST(SharpScaler, GivesTheDefinitionsPixelsAtEverySizeWithEitherInstructions) {
  std::mt19937 random(19);
  for (auto [picture_width, picture_height] : picture_sizes) {
    auto picture = random_picture(random, picture_width, picture_height);
    for (auto [width, height] : sizes) {
      for (SharpScaler::Instructions instructions :
           {SharpScaler::Instructions::fastest, SharpScaler::Instructions::baseline}) {
        SCOPED_TRACE(size_name(picture_width, picture_height) + " to " + size_name(width, height) +
                     (instructions == SharpScaler::Instructions::baseline ? " baseline" : " fastest"));
        // A new scaler each time, so that no case leans on what set_size worked out for the one
        // before.
        SharpScaler scaler(instructions);
        scaler.set_size(picture_width, picture_height, width, height);
        // Rows further apart than they are wide, with pixels around them that must stay as they are.
        int pitch = width + 9;
        // One row more above and below than the scaler may draw. At 1 × 1 the buffer is 10 by 3
        // pixels, and 29 of the 30 must still hold the marker afterwards.
        std::vector<uint32_t> screen(size_t(pitch) * (height + 2), untouched);
        // The screen starts at the buffer's second row, which leaves the first as the guard above
        // it. The pitch counts pixels, not bytes.
        scaler.scale(*picture, screen.data() + pitch, pitch);
        // Five wrong pixels are enough to show a pattern; without a limit a broken scaler could
        // report millions.
        int wrong = 0;
        // Rows -1 and height are the guard rows; row y of the screen is row y + 1 of the buffer.
        for (int y = -1; y <= height && wrong < 5; ++y) {
          for (int x = 0; x < pitch && wrong < 5; ++x) {
            bool inside = y >= 0 && y < height && x < width;
            uint32_t expected = inside ? defined_pixel(*picture, width, height, x, y) : untouched;
            uint32_t actual = screen[size_t(y + 1) * pitch + x];
            if (actual != expected) {
              ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << actual << ", not " << expected;
              ++wrong;
            }
          }
        }
      }
    }
  }
}

// Redrawing only part of a screen rests on this: the spans must take in every screen pixel that a
// changed picture pixel reaches, those that only blend it in included. Each band is applied to a
// fresh copy of the same picture.
TEST(SharpScaler, RowsShowingAChangedBandAreAllThatChange) {
  std::mt19937 random(20);
  const int picture_width = picture::picture_width, picture_height = picture::picture_height;
  auto before = random_picture(random, picture_width, picture_height);
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(size_name(width, height));
    SharpScaler scaler;
    scaler.set_size(picture_width, picture_height, width, height);
    for (int band = 0; band < 10; ++band) {
      int first = static_cast<int>(random() % picture_height);
      // Spans are half open. The band has 1 to 20 rows, fewer near the bottom: from row 195 of 200
      // the random part is 0 to 4, so end is 196 to 200.
      int end = first + 1 + static_cast<int>(random() % std::min(20, picture_height - first));
      int first_column = static_cast<int>(random() % picture_width);
      int end_column = first_column + 1 + static_cast<int>(random() % (picture_width - first_column));
      auto after = std::make_unique<RgbPicture>(*before);
      // Flipping the top bit moves each channel by 128, so no pixel of the band can happen to keep
      // its value.
      for (int row = first; row < end; ++row) {
        for (int column = first_column; column < end_column; ++column) {
          (*after)[size_t(row) * picture_width + column] ^= 0x808080;
        }
      }
      std::vector<uint32_t> old_screen(size_t(width) * height), new_screen(size_t(width) * height);
      scaler.scale(*before, old_screen.data(), width);
      scaler.scale(*after, new_screen.data(), width);
      // Both take a span of the picture and answer with a span of the screen.
      display::Span rows = scaler.rows_showing({first, end});
      display::Span columns = scaler.columns_showing({first_column, end_column});
      // Drawing only the rows that show the band gives the whole new screen.
      std::vector<uint32_t> redrawn = old_screen;
      scaler.scale(*after, redrawn.data(), width, rows);
      // Compared inside ASSERT_TRUE, so that a failure prints the span of rows and not pixel
      // values.
      ASSERT_TRUE(redrawn == new_screen) << "rows " << rows.first << " to " << rows.end;
      // And nothing outside the rows and columns that show it changed.
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          bool shown = y >= rows.first && y < rows.end && x >= columns.first && x < columns.end;
          if (!shown) {
            ASSERT_EQ(old_screen[size_t(y) * width + x], new_screen[size_t(y) * width + x]) << x << "," << y;
          }
        }
      }
    }
  }
}

// Each case flips the lowest bit of some pixels in a copy of the picture, the smallest change
// there is, and lists the bands that must be reported for it.
TEST(FindChanges, BandsWithTheColumnsThatChanged) {
  struct Change {
    // The columns run from first_column up to but not including end_column.
    int row, first_column, end_column;
  };
  struct Case {
    const char* what;
    std::vector<Change> changed;
    std::vector<display::PictureChange> bands;
  };
  // A band gives its rows, then its columns, each as first and end. Changed rows with a short gap
  // share a band whose columns cover them all: rows 40, 41 and 47 give rows 40 to 48 and columns
  // 28 to 90, the least first and the greatest end. Rows 10 and 150 stay apart, yet nine rows each
  // 20 apart come back as a single band.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{5, 7, 8}}, {{{5, 6}, {7, 8}}}},
      {"a face's rows", {{40, 30, 90}, {41, 31, 89}, {47, 28, 70}}, {{{40, 48}, {28, 90}}}},
      {"two bands far apart", {{10, 0, 320}, {150, 100, 101}}, {{{10, 11}, {0, 320}}, {{150, 151}, {100, 101}}}},
      {"bands a few rows apart join", {{10, 5, 6}, {17, 9, 10}}, {{{10, 18}, {5, 10}}}},
      {"many bands become one", {{0, 1, 2}, {20, 1, 2}, {40, 1, 2}, {60, 1, 2}, {80, 1, 2}, {100, 1, 2},
                                  {120, 1, 2}, {140, 1, 2}, {160, 3, 4}},
       {{{0, 161}, {1, 4}}}},
      {"the last row and column", {{199, 319, 320}}, {{{199, 200}, {319, 320}}}},
  };
  std::mt19937 random(21);
  const int picture_width = picture::picture_width;
  auto before = random_picture(random, picture_width, picture::picture_height);
  // One list serves all the calls, so find_changes must replace what it holds; if it added to it,
  // the count would be wrong from the third case on.
  std::vector<display::PictureChange> changes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto after = std::make_unique<RgbPicture>(*before);
    for (const Change& change : c.changed) {
      for (int column = change.first_column; column < change.end_column; ++column) {
        (*after)[size_t(change.row) * picture_width + column] ^= 1;
      }
    }
    display::find_changes(*before, *after, changes);
    // Asserted, since the loop below reads the expected bands by the same index.
    ASSERT_EQ(changes.size(), c.bands.size());
    for (size_t index = 0; index < changes.size(); ++index) {
      EXPECT_EQ(changes[index].rows.first, c.bands[index].rows.first);
      EXPECT_EQ(changes[index].rows.end, c.bands[index].rows.end);
      EXPECT_EQ(changes[index].columns.first, c.bands[index].columns.first);
      EXPECT_EQ(changes[index].columns.end, c.bands[index].columns.end);
    }
  }
  // A picture of the other size, as a switch between text mode and mode 13h brings, is new all over.
  RgbPicture text(picture::text_picture_width, picture::text_picture_height);
  // Pictures of two sizes have no pixels to pair up, so one change must reach the last row and
  // column of the new one.
  display::find_changes(*before, text, changes);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].rows.end, picture::text_picture_height);
  EXPECT_EQ(changes[0].columns.end, picture::text_picture_width);
}

}  // namespace

TEST(KeyRouter, HostKeysBreakAndKeystrokesGoWhereTheyBelong) {
  using display::HostAction;
  using display::KeyUse;
  using machine::PcKey;
  // Any keystroke will do; the test asks only that the same one comes back.
  const machine::Keystroke typed{'a', 0x1E};
  struct Case {
    const char* what;
    // Without a value for a key that the PC's keyboard did not have.
    std::optional<PcKey> key;
    bool ctrl, alt, shift;
    std::optional<machine::Keystroke> keystroke;
    KeyUse use;
    // Compared only where use is host_action; the other rows leave it at {}.
    HostAction action;
  };
  // Modifiers can take a key away from the display: Ctrl+F9 quits, but Ctrl+Alt+F9 goes to the
  // program. With F5, Alt or Shift turns the shot into a recording instead. Pause belongs to the
  // display until Ctrl is down, when it becomes the program's Ctrl-Break.
  const Case cases[] = {
      {"Ctrl+F9 quits", PcKey::f9, true, false, false, std::nullopt, KeyUse::host_action, HostAction::quit},
      {"Pause pauses", PcKey::pause, false, false, false, std::nullopt, KeyUse::host_action, HostAction::pause},
      {"Alt+Pause pauses too", PcKey::pause, false, true, false, std::nullopt, KeyUse::host_action, HostAction::pause},
      {"Ctrl+F11 slows", PcKey::f11, true, false, false, std::nullopt, KeyUse::host_action, HostAction::slower},
      {"Ctrl+F12 speeds up", PcKey::f12, true, false, false, std::nullopt, KeyUse::host_action, HostAction::faster},
      {"Ctrl+F8 mutes", PcKey::f8, true, false, false, std::nullopt, KeyUse::host_action, HostAction::mute},
      {"Ctrl+F5 takes a shot", PcKey::f5, true, false, false, std::nullopt, KeyUse::host_action, HostAction::screenshot},
      {"Ctrl+Alt+F5 records", PcKey::f5, true, true, false, std::nullopt, KeyUse::host_action, HostAction::record},
      {"Ctrl+Shift+F5 records", PcKey::f5, true, false, true, std::nullopt, KeyUse::host_action, HostAction::record},
      {"Ctrl+F7 switches the guard", PcKey::f7, true, false, false, std::nullopt, KeyUse::host_action,
       HostAction::flash_guard},
      {"Alt+Enter goes full screen", PcKey::enter, false, true, false, std::nullopt, KeyUse::host_action,
       HostAction::full_screen},
      {"Alt+Enter on the keypad", PcKey::keypad_enter, false, true, false, std::nullopt, KeyUse::host_action,
       HostAction::full_screen},
      {"a host key wins over its keystroke", PcKey::f9, true, false, false, typed, KeyUse::host_action,
       HostAction::quit},
      {"Ctrl+Pause is Ctrl-Break", PcKey::pause, true, false, false, std::nullopt, KeyUse::ctrl_break, {}},
      {"Ctrl-Break wins over its keystroke", PcKey::pause, true, false, false, typed, KeyUse::ctrl_break, {}},
      {"Ctrl+Shift+Pause is Ctrl-Break", PcKey::pause, true, false, true, std::nullopt, KeyUse::ctrl_break, {}},
      {"F9 alone is the program's", PcKey::f9, false, false, false, typed, KeyUse::keystroke, {}},
      {"Ctrl+Alt+F9 is the program's", PcKey::f9, true, true, false, typed, KeyUse::keystroke, {}},
      {"Enter alone is the program's", PcKey::enter, false, false, false, typed, KeyUse::keystroke, {}},
      {"a key the PC has not types what it makes", std::nullopt, true, false, false, typed, KeyUse::keystroke, {}},
      {"Ctrl with no key is no break", std::nullopt, true, false, false, std::nullopt, KeyUse::nothing, {}},
      {"a letter whose character follows as text", PcKey::a, false, false, false, std::nullopt, KeyUse::nothing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    display::KeyRoute route = display::route_key_down(c.key, c.ctrl, c.alt, c.shift, c.keystroke);
    EXPECT_EQ(route.use, c.use);
    if (c.use == KeyUse::host_action) {
      EXPECT_EQ(route.action, c.action);
    }
    if (c.use == KeyUse::keystroke) {
      // Each row that expects a keystroke carries one, so the optional can be read without a
      // check.
      EXPECT_EQ(route.keystroke, *c.keystroke);
    }
    // Only what the display keeps for itself holds back the text the press brings.
    EXPECT_EQ(route.drops_text(), c.use == KeyUse::host_action || c.use == KeyUse::ctrl_break);
  }
}

// A screen that writes down what the presenter asks of it.
class ScreenLog final : public display::Screen {
 public:
  void show_status(const std::string& status) override { calls.push_back("status " + status); }
  void say(const std::string& line) override { calls.push_back("say " + line); }
  // Not noted as a call: the line turns up in calls only when the presenter passes it on to say.
  std::string take_screenshot() override { return "screenshot: test-1.png"; }
  void toggle_full_screen() override { calls.push_back("full screen"); }
  void set_muted(bool muted) override { calls.push_back(muted ? "muted" : "unmuted"); }
  std::string host_key_name(display::HostAction) const override { return "Key"; }
  // One string for each noted call, in the order they came, so that a test compares content and
  // order at once.
  std::vector<std::string> calls;
};

// A recording that keeps the frames handed to it while it runs.
class FrameLog final : public display::FrameRecorder {
 public:
  bool recording() const override { return running; }
  // Keeps a frame without asking whether the recording runs, so the count shows exactly what was
  // handed over.
  void record(const picture::Frame& frame, std::chrono::steady_clock::time_point) override { frames.push_back(frame); }
  // Only answers: running changes when a test sets it.
  std::string start_or_stop() override { return running ? "recording: test-1.gif" : ""; }
  bool running = false;
  std::vector<picture::Frame> frames;
};

// The presenter is declared last, so it is destroyed before the machine, screen and recorder it
// was given. options holds the address of this fixture's own recorder, so a fixture must not be
// copied.
struct PresenterFixture {
  explicit PresenterFixture(bool flash_guard) {
    options.program_name = "test";
    options.recorder = &recorder;
    options.flash_guard = flash_guard;
    // Made in the body and not in the initialiser list, because options must be filled in first.
    presenter = std::make_unique<display::Presenter>(pc, options, screen, display::TextFrames::as_pictures);
  }
  machine::Machine pc;
  ScreenLog screen;
  FrameLog recorder;
  display::DisplayOptions options;
  std::unique_ptr<display::Presenter> presenter;
};

// One presenter takes all the steps. The first mutes; the second turns the guard off, and the
// status keeps its note of the muting; the third unmutes, and only the guard's note is left. The
// screen must hear of the sound before it gets the new status.
TEST(Presenter, HostActionsAskTheScreenForWhatIsItsOwn) {
  using display::HostAction;
  using Calls = std::vector<std::string>;
  PresenterFixture fixture(true);
  struct Step {
    HostAction action;
    // What do_host_action returns, which is false for quit alone.
    bool runs_on;
    Calls calls;
  };
  // In turn, as a person presses them: the state the keys change carries over.
  const Step steps[] = {
      {HostAction::mute, true, {"muted", "status test — max speed — muted"}},
      {HostAction::flash_guard, true, {"status test — max speed — muted — flash guard off"}},
      {HostAction::mute, true, {"unmuted", "status test — max speed — flash guard off"}},
      {HostAction::screenshot, true, {"say screenshot: test-1.png"}},
      // A recording that cannot start says nothing of its own; the screen decides what an empty line is.
      {HostAction::record, true, {"say "}},
      {HostAction::full_screen, true, {"full screen"}},
      {HostAction::quit, false, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.action));
    fixture.screen.calls.clear();
    EXPECT_EQ(fixture.presenter->do_host_action(step.action), step.runs_on);
    EXPECT_EQ(fixture.screen.calls, step.calls);
  }
  // The second step turned the guard off, and no later step turns it on again.
  EXPECT_FALSE(fixture.presenter->controls().flash_guard());
}

// The second argument of take_key marks a repeat from a key held down. A repeated quit lets the
// program run on, and a repeated mute asks nothing of the screen.
TEST(Presenter, RoutedKeysReachTheKeyboardAndRepeatedHostKeysDoNothing) {
  PresenterFixture fixture(true);
  display::KeyRoute quit{.use = display::KeyUse::host_action, .action = display::HostAction::quit};
  EXPECT_TRUE(fixture.presenter->take_key(quit, true));
  EXPECT_FALSE(fixture.presenter->take_key(quit, false));
  display::KeyRoute mute{.use = display::KeyUse::host_action, .action = display::HostAction::mute};
  EXPECT_TRUE(fixture.presenter->take_key(mute, true));
  EXPECT_TRUE(fixture.screen.calls.empty());
  EXPECT_TRUE(fixture.presenter->take_key({.use = display::KeyUse::ctrl_break}, false));
  // Ctrl-Break arrives as a signal of its own, not as a keystroke, so take has nothing to give.
  EXPECT_TRUE(fixture.pc.keyboard.take_break());
  EXPECT_FALSE(fixture.pc.keyboard.take().has_value());
  const machine::Keystroke typed{'a', 0x1E};
  EXPECT_TRUE(fixture.presenter->take_key({.use = display::KeyUse::keystroke, .keystroke = typed}, false));
  EXPECT_EQ(fixture.pc.keyboard.take(), typed);
  // A default route must bring neither a keystroke nor a break. The second half also shows that
  // take_break cleared the earlier one.
  EXPECT_TRUE(fixture.presenter->take_key({}, false));
  EXPECT_FALSE(fixture.pc.keyboard.take().has_value());
  EXPECT_FALSE(fixture.pc.keyboard.take_break());
}

// offer_frame hands the frame to the recorder and says whether it was offered and admitted;
// show_admitted then makes it the shown picture, so it comes after an admitted offer. All offers
// carry the same time.
TEST(Presenter, AFrameGoesToTheRecordingAndTheScreenOnce) {
  PresenterFixture fixture(false);
  fixture.recorder.running = true;
  auto now = std::chrono::steady_clock::now();
  fixture.pc.video.set_mode(0x13);
  display::FrameOffer offer = fixture.presenter->offer_frame(now);
  EXPECT_TRUE(offer.offered);
  EXPECT_TRUE(offer.admitted);
  fixture.presenter->show_admitted();
  EXPECT_FALSE(fixture.presenter->shown_frame().text());
  EXPECT_EQ(fixture.presenter->picture().width(), picture::picture_width);
  EXPECT_EQ(fixture.presenter->picture().height(), picture::picture_height);
  // The same frame again is not offered, but the recording takes every one.
  offer = fixture.presenter->offer_frame(now);
  EXPECT_FALSE(offer.offered);
  EXPECT_FALSE(offer.admitted);
  // Back to text mode: its frame becomes the shown picture, the last one the previous.
  fixture.pc.video.set_mode(machine::text_mode);
  offer = fixture.presenter->offer_frame(now);
  EXPECT_TRUE(offer.admitted);
  fixture.presenter->show_admitted();
  EXPECT_TRUE(fixture.presenter->shown_frame().text());
  EXPECT_EQ(fixture.presenter->picture().width(), picture::text_picture_width);
  // Showing a frame moves the picture shown until then to previous_picture, with its own size.
  EXPECT_EQ(fixture.presenter->previous_picture().width(), picture::picture_width);
  // Three offers gave three frames, the repeated one in the middle included. Asserted, because
  // frames[2] is read below.
  ASSERT_EQ(fixture.recorder.frames.size(), 3u);
  EXPECT_FALSE(fixture.recorder.frames[0].text());
  EXPECT_TRUE(fixture.recorder.frames[2].text());
  EXPECT_TRUE(fixture.screen.calls.empty());
}
