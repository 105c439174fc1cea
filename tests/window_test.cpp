// The game window driven in-process. Runs with the pictures folder as its
// working directory, on a display of its own.

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/display.h>
#include <wx/tglbtn.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "window/layout.h"
#include "window/picture.h"
#include "window/stage_files.h"
#include "window_support.h"

namespace {

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        w = words;
        engine().seed(2024);
    }
    void TearDown() override {
        if (ex != nullptr) ex->Destroy();
        Settle();
    }
    Example* ex = nullptr;
};

// What a player sees at one moment.
struct View {
    std::string mask;
    std::string heading;
    int stage;
};

View Look(const Example* ex) {
    return {ex->hang->GetLabel().utf8_string(),
            ex->heading->GetLabel().utf8_string(), ShownStage(ex)};
}

void ExpectView(const Example* ex, const View& want, const std::string& at) {
    const View got = Look(ex);
    EXPECT_EQ(got.mask, want.mask) << at;
    EXPECT_EQ(got.heading, want.heading) << at;
    EXPECT_EQ(got.stage, want.stage) << at;
    EXPECT_EQ(got.mask, ex->guess_word) << at;
    EXPECT_EQ(got.stage, 7 - ex->tries) << at;
}

void ExpectFits(wxStaticText* text, const std::string& what) {
    text->InvalidateBestSize();
    EXPECT_EQ(text->GetSize(), text->GetBestSize()) << what;
    EXPECT_GE(text->GetSize().y, text->GetTextExtent("Ag_").y) << what;
}

TEST_F(Window, FirstRoundForEachWord) {
    const std::map<std::string, std::string> masks = {
        {"GAME", "G__E"}, {"SOUND", "S___D"}, {"OWL", "O_L"}};
    for (const auto& [word, mask] : masks) {
        SCOPED_TRACE(word);
        ex = Open(word);
        EXPECT_EQ(ex->word, word);
        EXPECT_EQ(ex->tries, 6);
        EXPECT_EQ(ex->hang->GetLabel(), mask);
        EXPECT_EQ(ex->hang->GetLabelText(), mask);
        EXPECT_EQ(ex->heading->GetLabel(), "");
        EXPECT_EQ(ShownStage(ex), 1);
        EXPECT_FALSE(ResetOffered(ex));
        EXPECT_EQ(ex->rbtn, nullptr);
        EXPECT_EQ(Enabled(ex), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        EXPECT_EQ(Pressed(ex), "");
        ExpectFits(ex->hang, "mask");
        ex->Destroy();
        ex = nullptr;
        Settle();
    }
}

TEST_F(Window, LayoutAfterShown) {
    ex = Open();
    EXPECT_TRUE(ex->IsShown());
    EXPECT_EQ(ex->GetTitle(), "Hangman");
    EXPECT_EQ(ex->GetSize(), wxSize(600, 480));
    const wxRect screen = wxGetClientDisplayRect();
    const wxRect frame = ex->GetRect();
    EXPECT_LE(std::abs(frame.GetLeft() - (screen.GetWidth() - 600) / 2), 1);
    EXPECT_LE(std::abs(frame.GetTop() - (screen.GetHeight() - 480) / 2), 1);

    EXPECT_EQ(ex->pnl->GetParent(), ex);
    EXPECT_EQ(ex->pnl->GetSize(), ex->GetClientSize());
    EXPECT_EQ(ex->img->GetPosition(), wxPoint(220, 250));
    EXPECT_EQ(ex->img->GetSize(), ex->hangman.GetSize());
    EXPECT_EQ(ex->heading->GetPosition(), wxPoint(200, 390));
    EXPECT_EQ(ex->hang->GetPosition(), wxPoint(220, 10));
    // The picture stays between the keyboard and the status line.
    EXPECT_LE(ex->img->GetRect().GetBottom(), 390);
    EXPECT_LE(ex->hangman.GetWidth(), 150);

    for (wxStaticText* text : {ex->hang, ex->heading}) {
        EXPECT_EQ(text->GetParent(), ex->pnl);
        // The family reads back as that of the face the system matched, so
        // the font is compared with one made the same way.
        const wxFont f = text->GetFont();
        EXPECT_EQ(f, wxFont(26, wxFONTFAMILY_DECORATIVE, wxFONTSTYLE_ITALIC,
                            wxFONTWEIGHT_NORMAL));
        EXPECT_EQ(f.GetPointSize(), 26);
        EXPECT_EQ(f.GetStyle(), wxFONTSTYLE_ITALIC);
        EXPECT_EQ(f.GetWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_EQ(f, ex->font);
    }
    ExpectFits(ex->hang, "mask");

    ASSERT_EQ(ex->buttons.size(), 26u);
    const wxFont normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    for (std::size_t i = 0; i < 26; ++i) {
        const int row = i <= 10 ? 0 : i <= 21 ? 1 : 2;
        const int k = i - (row == 0 ? 0 : row == 1 ? 11 : 22);
        wxToggleButton* b = ex->buttons[i];
        SCOPED_TRACE(alpha[i]);
        EXPECT_EQ(b->GetParent(), ex->pnl);
        EXPECT_EQ(b->GetLabel(), alpha[i]);
        EXPECT_EQ(b->GetPosition(), wxPoint(80 + 40 * k, 120 + 35 * row));
        EXPECT_EQ(b->GetSize(), wxSize(30, 30));
        EXPECT_EQ(b->GetFont().GetPointSize(), normal.GetPointSize());
    }
    EXPECT_EQ(ex->buttons[25]->GetPosition(), wxPoint(200, 190));
}

// The labels fit their font from the moment they are made, before the
// toolkit's first layout, which a window manager can delay at will: nothing
// may wait for that layout to size them.
TEST_F(Window, LabelsFitBeforeTheFirstLayout) {
    w = {"SOUND"};
    ex = new Example(nullptr);
    w = words;
    ExpectFits(ex->hang, "mask before any event");
    ASSERT_TRUE(Click(ex, "E"));
    ExpectFits(ex->heading, "status line before any event");
}

// A status line that changes while the window is up fits its new text.
TEST_F(Window, StatusLineFitsEachText) {
    ex = Open("OWL");
    ASSERT_TRUE(Click(ex, "E"));
    Settle();
    ExpectFits(ex->heading, "tries left");
    for (const char* letter : {"B", "C", "D", "F", "G"})
        ASSERT_TRUE(Click(ex, letter));
    Settle();
    EXPECT_EQ(ex->heading->GetLabel(), "   Game Over!");
    ExpectFits(ex->heading, "game over");
}

// One scripted round: each click, then what the window shows after it.
struct Step {
    std::string letter;
    View after;
};

struct Script {
    std::string word;
    std::vector<Step> steps;
    bool won;
};

std::string Left(int tries) {
    return "You have " + std::to_string(tries) + " tries left";
}

void PrintTo(const Script& s, std::ostream* os) {
    *os << s.word << " by";
    for (const Step& step : s.steps) *os << " " << step.letter;
}

class ScriptedRound : public Window,
                      public ::testing::WithParamInterface<Script> {};

TEST_P(ScriptedRound, EveryStepShowsWhatItShould) {
    const Script& s = GetParam();
    ex = Open(s.word);
    ExpectView(ex, {ex->guess_word, "", 1}, "start");
    std::string clicked;
    for (const Step& step : s.steps) {
        const std::string at = "after " + step.letter;
        ASSERT_TRUE(Click(ex, step.letter)) << at;
        clicked += step.letter;
        ExpectView(ex, step.after, at);
        EXPECT_TRUE(ex->pressed[step.letter]) << at;
        const bool last = &step == &s.steps.back();
        if (last) break;
        EXPECT_FALSE(ResetOffered(ex)) << at;
        std::string pressed = clicked;
        std::sort(pressed.begin(), pressed.end());
        EXPECT_EQ(Pressed(ex), pressed) << at;
        EXPECT_EQ(Enabled(ex).size(), 26 - clicked.size()) << at;
    }
    // The round end: Reset offered, nothing left to click.
    EXPECT_TRUE(ResetOffered(ex));
    EXPECT_EQ(Enabled(ex), "");
    EXPECT_FALSE(Click(ex, "Q"));
    const bool in_pool = std::find(w.begin(), w.end(), s.word) != w.end();
    EXPECT_EQ(in_pool, !s.won);

    ASSERT_TRUE(ClickReset(ex));
    EXPECT_EQ(ex->heading->GetLabel(), " ");
    EXPECT_EQ(ShownStage(ex), 1);
    EXPECT_EQ(ex->tries, 6);
    EXPECT_EQ(Enabled(ex), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Pressed(ex), "");
    EXPECT_FALSE(ResetOffered(ex));
    EXPECT_EQ(ex->hang->GetLabel(), ex->guess_word);
    Settle();
    ExpectFits(ex->hang, "mask after reset");
    if (s.won) {
        EXPECT_NE(ex->word, s.word);
    }
    // Letters from the last round count anew.
    ASSERT_TRUE(Click(ex, s.steps.front().letter));
}

INSTANTIATE_TEST_SUITE_P(
    Games, ScriptedRound,
    ::testing::Values(
        Script{"GAME",
               {{"B", {"G__E", Left(5), 2}},
                {"G", {"G__E", Left(5), 2}},  // an end letter: no change
                {"C", {"G__E", Left(4), 3}},
                {"A", {"GA_E", Left(4), 3}},  // a hit leaves the text
                {"M", {"GAME", "You have won!", 3}}},
               true},
        Script{"SOUND",
               {{"Z", {"S___D", Left(5), 2}},
                {"O", {"SO__D", Left(5), 2}},
                {"D", {"SO__D", Left(5), 2}},
                {"U", {"SOU_D", Left(5), 2}},
                {"X", {"SOU_D", Left(4), 3}},
                {"N", {"SOUND", "You have won!", 3}}},
               true},
        Script{"OWL",
               {{"E", {"O_L", Left(5), 2}}, {"W", {"OWL", "You have won!", 2}}},
               true},
        Script{"OWL",
               {{"L", {"O_L", "", 1}}, {"W", {"OWL", "You have won!", 1}}},
               true},
        Script{"OWL",
               {{"A", {"O_L", Left(5), 2}},
                {"B", {"O_L", Left(4), 3}},
                {"C", {"O_L", Left(3), 4}},
                {"O", {"O_L", Left(3), 4}},
                {"D", {"O_L", Left(2), 5}},
                {"E", {"O_L", Left(1), 6}},
                {"F", {"O_L", "   Game Over!", 7}}},
               false},
        Script{"GAME",
               {{"Z", {"G__E", Left(5), 2}},
                {"Y", {"G__E", Left(4), 3}},
                {"A", {"GA_E", Left(4), 3}},
                {"X", {"GA_E", Left(3), 4}},
                {"W", {"GA_E", Left(2), 5}},
                {"V", {"GA_E", Left(1), 6}},
                {"U", {"GA_E", "   Game Over!", 7}}},
               false},
        Script{"SOUND",
               {{"A", {"S___D", Left(5), 2}},
                {"B", {"S___D", Left(4), 3}},
                {"C", {"S___D", Left(3), 4}},
                {"E", {"S___D", Left(2), 5}},
                {"F", {"S___D", Left(1), 6}},
                {"G", {"S___D", "   Game Over!", 7}}},
               false}));

// The same rounds typed: a typed letter is exactly a click on its key.
TEST_P(ScriptedRound, TypedShowsWhatAClickShows) {
    const Script& s = GetParam();
    ex = Open(s.word);
    for (const Step& step : s.steps) {
        const std::string at = "after typing " + step.letter;
        EXPECT_FALSE(Type(ex, step.letter[0])) << at;
        ExpectView(ex, step.after, at);
        EXPECT_NE(Pressed(ex).find(step.letter), std::string::npos) << at;
        EXPECT_FALSE(ex->buttons[step.letter[0] - 'A']->IsEnabled()) << at;
    }
    EXPECT_TRUE(ResetOffered(ex));
    // At the round's end a typed letter is nothing, as a click is.
    const View end = Look(ex);
    EXPECT_FALSE(Type(ex, 'Q'));
    EXPECT_EQ(Look(ex).heading, end.heading);
    EXPECT_EQ(Pressed(ex).find('Q'), std::string::npos);
}

// Which keys typed on a fresh round of OWL are a guess, and of what.
struct TypedKey {
    std::string name;
    int code;
    int modifiers;
    std::string guess;  // empty: no guess, the key goes on
    int tries;          // after it
};

void PrintTo(const TypedKey& k, std::ostream* os) { *os << k.name; }

class TypedKeys : public Window,
                  public ::testing::WithParamInterface<TypedKey> {};

TEST_P(TypedKeys, GuessOrNone) {
    const TypedKey& k = GetParam();
    ex = Open("OWL");
    const bool passed_on = Type(ex, k.code, k.modifiers);
    EXPECT_EQ(Pressed(ex), k.guess);
    EXPECT_EQ(Enabled(ex).size(), 26u - k.guess.size());
    EXPECT_EQ(passed_on, k.guess.empty());
    EXPECT_EQ(ex->tries, k.tries);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedKeys,
    ::testing::Values(TypedKey{"letter", 'E', wxMOD_NONE, "E", 5},
                      TypedKey{"shift_letter", 'B', wxMOD_SHIFT, "B", 5},
                      TypedKey{"end_letter", 'L', wxMOD_NONE, "L", 6},
                      TypedKey{"ctrl_letter", 'E', wxMOD_CONTROL, "", 6},
                      TypedKey{"alt_letter", 'E', wxMOD_ALT, "", 6},
                      TypedKey{"meta_letter", 'E', wxMOD_META, "", 6},
                      TypedKey{"ctrl_shift_letter", 'E',
                               wxMOD_CONTROL | wxMOD_SHIFT, "", 6},
                      TypedKey{"digit", '5', wxMOD_NONE, "", 6},
                      TypedKey{"space", WXK_SPACE, wxMOD_NONE, "", 6},
                      TypedKey{"return", WXK_RETURN, wxMOD_NONE, "", 6},
                      TypedKey{"tab", WXK_TAB, wxMOD_NONE, "", 6},
                      TypedKey{"function_key", WXK_F1, wxMOD_NONE, "", 6},
                      TypedKey{"accented_letter", 0xC9, wxMOD_NONE, "", 6}),
    [](const ::testing::TestParamInfo<TypedKey>& info) {
        return info.param.name;
    });

// A letter typed again, once its key is down, changes nothing at all.
TEST_F(Window, TypingAGuessedLetterAgainDoesNothing) {
    ex = Open("GAME");
    for (int code : {'B', 'A'}) {
        EXPECT_FALSE(Type(ex, code));
        const View before = Look(ex);
        const int tries = ex->tries;
        EXPECT_FALSE(Type(ex, code));
        EXPECT_EQ(Look(ex).mask, before.mask);
        EXPECT_EQ(Look(ex).heading, before.heading);
        EXPECT_EQ(Look(ex).stage, before.stage);
        EXPECT_EQ(ex->tries, tries);
    }
    EXPECT_EQ(Pressed(ex), "AB");
}

// Plays the round to a win or a loss by clicking through the window.
void Win(Example* ex) {
    const std::string word = ex->word;
    for (std::size_t i = 1; i + 1 < word.size(); ++i)
        if (ex->buttons[word[i] - 'A']->IsEnabled()) {
            ASSERT_TRUE(Click(ex, std::string(1, word[i])));
        }
    ASSERT_EQ(ex->heading->GetLabel(), "You have won!");
}

void Lose(Example* ex) {
    const std::string misses = Misses(ex->word);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Click(ex, std::string(1, misses[i])));
    ASSERT_EQ(ex->heading->GetLabel(), "   Game Over!");
}

TEST_F(Window, WonWordsStayOutUntilAllAreWon) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        engine().seed(seed);
        w = words;
        ex = Open();
        std::set<std::string> won;
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(won.count(ex->word), 0u) << ex->word << " drawn again";
            won.insert(ex->word);
            Win(ex);
            ASSERT_TRUE(ClickReset(ex));
        }
        // The reset after the third win refilled the pool in list order.
        EXPECT_EQ(w, words);
        EXPECT_EQ(won.size(), 3u);
        ex->Destroy();
        ex = nullptr;
    }
}

TEST_F(Window, LostWordCanComeStraightBack) {
    ex = Open("OWL");
    bool again = false;
    for (int round = 0; round < 40 && !again; ++round) {
        const std::string lost = ex->word;
        Lose(ex);
        EXPECT_EQ(w, words);
        ASSERT_TRUE(ClickReset(ex));
        again = ex->word == lost;
    }
    EXPECT_TRUE(again);
}

TEST_F(Window, WonWordIsNotDrawnNext) {
    ex = Open("OWL");
    Win(ex);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(ClickReset(ex));
        EXPECT_NE(ex->word, "OWL");
        Lose(ex);
    }
}

// A few round ends leave one Reset button, bound once: a click on it
// starts one new round.
TEST_F(Window, OneResetButtonBoundOnce) {
    ex = Open("OWL");
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Lose(ex);
        ASSERT_TRUE(ResetOffered(ex));
        // Unbinding finds the binding once; then it is put back.
        EXPECT_TRUE(ex->rbtn->Unbind(wxEVT_BUTTON, &Example::Reset, ex));
        EXPECT_FALSE(ex->rbtn->Unbind(wxEVT_BUTTON, &Example::Reset, ex));
        ex->rbtn->Bind(wxEVT_BUTTON, &Example::Reset, ex);
        ASSERT_TRUE(ClickReset(ex));
    }
}

// Many rounds of random clicks: the rules' invariants hold at every step,
// and rounds leave no widgets behind.
TEST_F(Window, LongGame) {
    ex = Open();
    std::mt19937 pick(7);
    std::size_t children_after_first_end = 0;
    int wins = 0;
    int losses = 0;
    // A fault would repeat in every round: stop at the first.
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        while (!ResetOffered(ex) && !HasFailure()) {
            const std::string enabled = Enabled(ex);
            ASSERT_FALSE(enabled.empty());
            const std::string letter(1, enabled[pick() % enabled.size()]);
            ASSERT_TRUE(Click(ex, letter));
            ASSERT_EQ(ex->guess_word.size(), ex->word.size());
            ASSERT_EQ(ex->guess_word.front(), ex->word.front());
            ASSERT_EQ(ex->guess_word.back(), ex->word.back());
            for (std::size_t i = 0; i < ex->word.size(); ++i)
                ASSERT_TRUE(ex->guess_word[i] == '_' ||
                            ex->guess_word[i] == ex->word[i]);
            ASSERT_GE(ex->tries, 0);
            ASSERT_LE(ex->tries, 6);
            ASSERT_EQ(ex->hang->GetLabel(), ex->guess_word);
            std::set<std::string> pool(w.begin(), w.end());
            ASSERT_EQ(pool.size(), w.size()) << "a word twice in the pool";
        }
        if (ex->tries == 0) {
            ++losses;
        } else {
            ++wins;
        }
        if (round == 0)
            children_after_first_end = ex->pnl->GetChildren().size();
        ASSERT_TRUE(ClickReset(ex));
    }
    EXPECT_EQ(ex->pnl->GetChildren().size(), children_after_first_end);
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
}

// A folder of its own as the working directory for one test; the tree's
// pictures are copied in as named. Undone on every way out of the test.
class PictureFolder {
public:
    explicit PictureFolder(const std::string& name, bool with_pictures = false)
        : here_(std::filesystem::current_path()),
          dir_(std::filesystem::temp_directory_path() /
               (name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
        if (with_pictures)
            for (const std::string file : stage_files)
                for (const std::string& copy : {file, ScaledFile(file)})
                    std::filesystem::copy_file(
                        here_ / copy, dir_ / copy,
                        std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(dir_);
    }
    ~PictureFolder() {
        std::filesystem::current_path(here_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path here_;
    std::filesystem::path dir_;
};

// A folder whose pictures are partly broken: the game still plays to the
// end and resets, and each failure is logged with the file's name.
TEST_F(Window, BrokenPicturesDoNotStopTheGame) {
    namespace fs = std::filesystem;
    PictureFolder folder("hangman-broken", true);
    fs::remove("2head_small.png");
    std::ofstream("3body_small.png", std::ios::trunc).close();
    fs::resize_file("4handleft_small.png",
                    fs::file_size("4handleft_small.png") / 2);

    LogCapture log;
    ex = Open("OWL");
    const std::string misses = "ABCDEF";
    const int want[] = {0, 0, 0, 5, 6, 7};  // 0: nothing shown
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(Click(ex, std::string(1, misses[i])));
        EXPECT_EQ(ShownStage(ex), want[i]) << "miss " << i + 1;
    }
    EXPECT_EQ(ex->heading->GetLabel(), "   Game Over!");
    EXPECT_TRUE(ResetOffered(ex));
    ASSERT_TRUE(ClickReset(ex));
    EXPECT_EQ(ShownStage(ex), 1);
    EXPECT_EQ(Enabled(ex).size(), 26u);
    for (const char* file :
         {"2head_small.png", "3body_small.png", "4handleft_small.png"})
        EXPECT_NE(log.text.find(file), std::string::npos)
            << file << " not named in:\n"
            << log.text;
}

// From an empty folder the window comes up with no picture at all and is
// still played and reset.
TEST_F(Window, NoPicturesAtAll) {
    PictureFolder folder("hangman-empty");
    LogCapture log;
    ex = Open("GAME");
    EXPECT_EQ(ShownStage(ex), 0);
    Lose(ex);
    EXPECT_EQ(ShownStage(ex), 0);
    ASSERT_TRUE(ClickReset(ex));
    EXPECT_EQ(ShownStage(ex), 0);
    EXPECT_NE(log.text.find("1hang_small.png"), std::string::npos);
}

// Files that stand under a picture's name and cannot be shown: each one
// leaves the picture area empty, is reported in one line naming it and
// why, and the next stage's picture shows as usual.
using BadPicture = OddFile;

void Write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string BigEndian(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A PNG chunk: its length, type, data and CRC.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    return BigEndian(data.size()) + body + BigEndian(crc);
}

// Picture data as a PNG's IDAT chunk holds it.
std::string Deflated(const std::string& data) {
    std::string packed(compressBound(data.size()), '\0');
    uLongf size = packed.size();
    const int status =
        compress(reinterpret_cast<Bytef*>(&packed[0]), &size,
                 reinterpret_cast<const Bytef*>(data.data()), data.size());
    EXPECT_EQ(status, Z_OK);
    packed.resize(size);
    return packed;
}

// A PNG signature and header declaring an RGBA picture of this size, and
// no picture data.
std::string PngHeader(std::uint32_t width, std::uint32_t height,
                      bool interlaced = false) {
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           Chunk("IHDR", BigEndian(width) + BigEndian(height) +
                             std::string("\x08\x06\x00\x00", 4) +
                             char(interlaced ? 1 : 0));
}

// Zeros as a PNG's IDAT chunk holds them, deflated as tightly as zlib
// can (a thousand to one), without holding them all at once.
std::string DeflatedZeros(std::size_t count) {
    z_stream stream = {};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string packed;
    char out[1 << 16];
    for (std::size_t left = count;;) {
        const std::size_t now = std::min(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(now);
        left -= now;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            status = deflate(&stream, flush);
            packed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
        if (status == Z_STREAM_END || flush == Z_FINISH) break;
    }
    deflateEnd(&stream);
    return packed;
}

// An RGBA picture of `side` x `side` whose image data inflates to `count`
// zeros, far more than that size holds where `count` is large.
std::string Inflating(std::uint32_t side, std::size_t count) {
    return PngHeader(side, side) + Chunk("IDAT", DeflatedZeros(count)) +
           Chunk("IEND", "");
}

class BadPictures : public Window,
                    public ::testing::WithParamInterface<BadPicture> {};

TEST_P(BadPictures, LeaveThePictureEmptyAndSayWhy) {
    const BadPicture& bad = GetParam();
    PictureFolder folder("hangman-bad", true);
    const std::string file = "2head_small.png";
    std::filesystem::remove(file);
    bad.make(file);

    LogCapture log;
    ex = Open("OWL");
    ASSERT_TRUE(Click(ex, "A"));
    EXPECT_EQ(ShownStage(ex), 0);
    const std::string line = "Picture " + file + " not shown: " + bad.reason;
    EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1)
        << log.text;
    EXPECT_NE(log.text.find(line + "\n"), std::string::npos) << log.text;
    ASSERT_TRUE(Click(ex, "B"));
    EXPECT_EQ(ShownStage(ex), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPictures,
    ::testing::Values(
        BadPicture{"missing", [](const std::string&) {}, "not found"},
        BadPicture{
            "directory",
            [](const std::string& f) { std::filesystem::create_directory(f); },
            "not a regular file"},
        BadPicture{"empty", [](const std::string& f) { Write(f, ""); },
                   "not a PNG"},
        BadPicture{"jpeg",
                   [](const std::string& f) {
                       const char jfif[] =
                           "\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00";
                       Write(f, std::string(jfif, sizeof jfif - 1));
                   },
                   "not a PNG"},
        BadPicture{"truncated",
                   [](const std::string& f) {
                       std::filesystem::copy_file("1hang_small.png", f);
                       std::filesystem::resize_file(
                           f, std::filesystem::file_size(f) / 2);
                   },
                   "damaged"},
        BadPicture{"header_crc",
                   [](const std::string& f) {
                       std::string png = PngHeader(100, 100);
                       png[20] ^= 1;
                       Write(f, png);
                   },
                   "damaged"},
        // A few bytes that declare 60000 x 60000 pixels: a decoder that
        // believed them would take gigabytes before finding no data.
        BadPicture{
            "bomb",
            [](const std::string& f) { Write(f, PngHeader(60000, 60000)); },
            "too large: 60000 x 60000"},
        BadPicture{
            "one_side_too_long",
            [](const std::string& f) {
                wxImage(picture_max_side + 1, 1).SaveFile(f, wxBITMAP_TYPE_PNG);
            },
            "too large: 2049 x 1"},
        // A small file that declares a tall picture.
        BadPicture{
            "one_side_too_tall",
            [](const std::string& f) {
                wxImage(1, picture_max_side + 1).SaveFile(f, wxBITMAP_TYPE_PNG);
            },
            "too large: 1 x 2049"},
        // A real picture but for the signature's last byte.
        BadPicture{"signature_end",
                   [](const std::string& f) {
                       std::filesystem::copy_file("1hang_small.png", f);
                       std::fstream png(
                           f, std::ios::binary | std::ios::in | std::ios::out);
                       png.seekp(7);
                       png.put('\0');
                   },
                   "not a PNG"},
        // Image data that inflates to 64 times what the header's size
        // holds: the decoder would inflate all of it, however much.
        BadPicture{"more_data_than_its_size",
                   [](const std::string& f) {
                       Write(f, Inflating(64, 64 * 64 * 4 * 64));
                   },
                   "damaged: more image data than a 64 x 64 picture holds"},
        BadPicture{
            "too_many_bytes",
            [](const std::string& f) {
                Write(f, PngHeader(100, 100) +
                             std::string(picture_max_bytes, '\0'));
            },
            "too large: " + std::to_string(picture_max_bytes + 33) + " bytes"}),
    [](const ::testing::TestParamInfo<BadPicture>& info) {
        return info.param.name;
    });

// Files of the kinds only this platform has.
INSTANTIATE_TEST_SUITE_P(PlatformFiles, BadPictures,
                         ::testing::ValuesIn(PlatformOddFiles()),
                         [](const ::testing::TestParamInfo<BadPicture>& info) {
                             return info.param.name;
                         });

// A picture at the size bound whose data inflates to 256 MiB, 16 times
// what its 2048 x 2048 pixels hold, is refused in about the time that a
// good picture of that size takes to read, each the best of three, in
// turn: its data is inflated no further than the size holds.
TEST_F(Window, DataPastItsSizeIsRefusedInTheTimeOfAGoodPicture) {
    PictureFolder folder("hangman-inflating");
    wxImage good(picture_max_side, picture_max_side);
    good.InitAlpha();
    ASSERT_TRUE(good.SaveFile("good.png", wxBITMAP_TYPE_PNG));
    Write("bomb.png", Inflating(picture_max_side, std::size_t(256) << 20));
    using Clock = std::chrono::steady_clock;
    Clock::duration good_time = Clock::duration::max();
    Clock::duration bomb_time = Clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        std::string reason;
        auto start = Clock::now();
        EXPECT_TRUE(ReadPicture("good.png", reason).IsOk()) << reason;
        good_time = std::min(good_time, Clock::now() - start);
        start = Clock::now();
        EXPECT_FALSE(ReadPicture("bomb.png", reason).IsOk());
        bomb_time = std::min(bomb_time, Clock::now() - start);
        EXPECT_EQ(reason,
                  "damaged: more image data than a 2048 x 2048 picture holds");
    }
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    EXPECT_LT(ms(bomb_time), 2 * ms(good_time))
        << "the good picture took " << ms(good_time) << " ms";
}

// A picture of another size than the shipped ones shows in their place:
// a larger one scaled down, keeping its proportions, a smaller one as it
// is, each centred there; and the window keeps its size, at start and
// after a miss.
struct OtherSize {
    std::string name;
    wxSize file;
    wxRect drawn;  // where its pixels show in the place
};

void PrintTo(const OtherSize& o, std::ostream* os) { *os << o.name; }

class PicturesOfOtherSizes : public Window,
                             public ::testing::WithParamInterface<OtherSize> {
};

TEST_P(PicturesOfOtherSizes, ShowInThePlaceOfTheShippedOnes) {
    const OtherSize& other = GetParam();
    PictureFolder folder("hangman-sizes", true);
    wxImage picture(other.file);
    picture.SetRGB(wxRect(other.file), 200, 0, 0);
    for (const char* file : {"1hang_small.png", "2head_small.png"})
        ASSERT_TRUE(picture.SaveFile(file, wxBITMAP_TYPE_PNG));

    LogCapture log;
    ex = Open("OWL");
    const auto expect_in_place = [&](const char* when) {
        EXPECT_EQ(ex->GetSize(), ex->FromDIP(window_size)) << when;
        const wxImage shown = ex->img->GetBitmap().ConvertToImage();
        ASSERT_EQ(shown.GetSize(), picture_size) << when;
        wxRect inked;
        for (int y = 0; y < shown.GetHeight(); ++y)
            for (int x = 0; x < shown.GetWidth(); ++x)
                if (!shown.HasAlpha() || shown.GetAlpha(x, y) > 0)
                    inked.Union(wxRect(x, y, 1, 1));
        EXPECT_EQ(inked, other.drawn) << when;
    };
    expect_in_place("at start");
    ASSERT_TRUE(Click(ex, "A"));
    expect_in_place("after a miss");
    EXPECT_EQ(log.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PicturesOfOtherSizes,
    ::testing::Values(
        OtherSize{"largest", wxSize(2048, 2048), wxRect(3, 0, 134, 134)},
        OtherSize{"wide", wxSize(560, 67), wxRect(0, 58, 140, 17)},
        OtherSize{"tall", wxSize(40, 268), wxRect(60, 0, 20, 134)},
        OtherSize{"smaller", wxSize(20, 10), wxRect(60, 62, 20, 10)}),
    [](const ::testing::TestParamInfo<OtherSize>& info) {
        return info.param.name;
    });

// A picture at the size bound still shows.
TEST_F(Window, PictureAtTheBoundShows) {
    PictureFolder folder("hangman-bound", true);
    wxImage big(picture_max_side, picture_max_side);
    ASSERT_TRUE(big.SaveFile("2head_small.png", wxBITMAP_TYPE_PNG));
    LogCapture log;
    ex = Open("OWL");
    ASSERT_TRUE(Click(ex, "A"));
    EXPECT_EQ(ex->hangman.GetSize(), big.GetSize());
    EXPECT_EQ(log.text, "");
}

// A picture of exactly the byte bound still shows: the stage 1 picture,
// padded with a chunk that decoders pass over.
TEST_F(Window, PictureOfExactlyTheByteBoundShows) {
    PictureFolder folder("hangman-bytes", true);
    std::string png;
    {
        std::ifstream in("1hang_small.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t end = png.size() - 12;  // the closing IEND chunk
    ASSERT_EQ(png.compare(end + 4, 4, "IEND"), 0);
    const std::size_t pad = picture_max_bytes - png.size() - 12;
    png.insert(end, Chunk("paDd", std::string(pad, 'x')));
    ASSERT_EQ(png.size(), static_cast<std::size_t>(picture_max_bytes));
    Write("2head_small.png", png);

    LogCapture log;
    ex = Open("OWL");
    ASSERT_TRUE(Click(ex, "A"));
    EXPECT_TRUE(ex->hangman.IsOk());
    EXPECT_EQ(log.text, "");
}

// Every colour type and depth that a PNG may have shows: a 1 x 1 picture
// of each, its one pixel white.
struct PictureKind {
    std::string name;
    int colour;  // the PNG's colour type
    int depth;   // bits a sample
};

void PrintTo(const PictureKind& k, std::ostream* os) { *os << k.name; }

class ValidPictures : public Window,
                      public ::testing::WithParamInterface<PictureKind> {};

TEST_P(ValidPictures, Show) {
    const PictureKind& kind = GetParam();
    PictureFolder folder("hangman-kinds", true);
    const std::map<int, int> samples = {{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}};
    const int bits = samples.at(kind.colour) * kind.depth;
    // One line: no filter, then the pixel, every bit set (white, opaque;
    // in a palette, the last entry, which is white too).
    std::string line(1, '\0');
    line += std::string((bits + 7) / 8, '\xff');
    const std::string packed = Deflated(line);
    std::string png =
        std::string("\x89PNG\r\n\x1a\n", 8) +
        Chunk("IHDR", BigEndian(1) + BigEndian(1) + char(kind.depth) +
                          char(kind.colour) + std::string(3, '\0'));
    if (kind.colour == 3)
        png += Chunk("PLTE", std::string(3 << kind.depth, '\xff'));
    png += Chunk("IDAT", packed) + Chunk("IEND", "");
    Write("2head_small.png", png);

    LogCapture log;
    ex = Open("OWL");
    ASSERT_TRUE(Click(ex, "A"));
    ASSERT_TRUE(ex->hangman.IsOk()) << log.text;
    EXPECT_EQ(ex->hangman.GetSize(), wxSize(1, 1));
    const wxImage shown = ex->hangman.ConvertToImage();
    EXPECT_EQ(
        wxColour(shown.GetRed(0, 0), shown.GetGreen(0, 0), shown.GetBlue(0, 0)),
        *wxWHITE);
    EXPECT_EQ(log.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ValidPictures,
    ::testing::Values(
        PictureKind{"grey1", 0, 1}, PictureKind{"grey2", 0, 2},
        PictureKind{"grey4", 0, 4}, PictureKind{"grey8", 0, 8},
        PictureKind{"grey16", 0, 16}, PictureKind{"rgb8", 2, 8},
        PictureKind{"rgb16", 2, 16}, PictureKind{"palette1", 3, 1},
        PictureKind{"palette2", 3, 2}, PictureKind{"palette4", 3, 4},
        PictureKind{"palette8", 3, 8}, PictureKind{"grey_alpha8", 4, 8},
        PictureKind{"grey_alpha16", 4, 16}, PictureKind{"rgba8", 6, 8},
        PictureKind{"rgba16", 6, 16}),
    [](const ::testing::TestParamInfo<PictureKind>& info) {
        return info.param.name;
    });

// An interlaced picture shows as it is drawn: a 2 x 2 picture comes in
// three of the seven passes, (0,0), then (1,0), then the second row.
TEST_F(Window, InterlacedPictureShows) {
    PictureFolder folder("hangman-interlaced", true);
    const std::string red("\xff\x00\x00\xff", 4), green("\x00\xff\x00\xff", 4),
        blue("\x00\x00\xff\xff", 4), white("\xff\xff\xff\xff", 4);
    const std::string none(1, '\0');  // each line's filter: none
    const std::string passes = none + red + none + green + none + blue + white;
    const std::string packed = Deflated(passes);
    Write("2head_small.png",
          PngHeader(2, 2, true) + Chunk("IDAT", packed) + Chunk("IEND", ""));

    LogCapture log;
    ex = Open("OWL");
    ASSERT_TRUE(Click(ex, "A"));
    ASSERT_TRUE(ex->hangman.IsOk()) << log.text;
    const wxImage shown = ex->hangman.ConvertToImage();
    const auto rgb = [&](int x, int y) {
        return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y),
                        shown.GetBlue(x, y));
    };
    EXPECT_EQ(rgb(0, 0), *wxRED);
    EXPECT_EQ(rgb(1, 0), *wxGREEN);
    EXPECT_EQ(rgb(0, 1), *wxBLUE);
    EXPECT_EQ(rgb(1, 1), *wxWHITE);
    EXPECT_EQ(log.text, "");
}

// On a screen of two device pixels to each of the window's (run with
// GDK_SCALE=2), the picture area shows each stage drawn at that scale; a
// larger file that cannot be shown leaves the 1x picture enlarged, with
// one line that says why.
class HiDpi : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        if (wxDisplay().GetScaleFactor() != picture_scale)
            GTEST_SKIP() << "not on a HiDPI screen";
    }
};

TEST_F(HiDpi, EachStageDrawnAtTheScreensScale) {
    const std::string pictures = std::filesystem::current_path().string();
    LogCapture log;
    ex = Open("OWL");
    const auto expect_stage = [&](int stage) {
        const wxBitmap shown = ex->img->GetBitmap();
        const wxImage file(pictures + "/" + ScaledFile(stage_files[stage - 1]),
                           wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(shown.IsOk());
        EXPECT_TRUE(SameImage(shown.ConvertToImage(), file)) << stage;
        EXPECT_EQ(ex->hangman.GetSize() * picture_scale, file.GetSize());
    };
    expect_stage(1);
    ASSERT_TRUE(Click(ex, "A"));
    expect_stage(2);
    ASSERT_TRUE(Click(ex, "B"));
    expect_stage(3);
    EXPECT_EQ(log.text, "");
}

using BadScaled = OddFile;

class BadScaledPictures : public HiDpi,
                          public ::testing::WithParamInterface<BadScaled> {};

TEST_P(BadScaledPictures, ShowThePictureEnlargedAndSayWhy) {
    const BadScaled& bad = GetParam();
    PictureFolder folder("hangman-bad-scaled", true);
    const std::string file = ScaledFile("2head_small.png");
    std::filesystem::remove(file);
    bad.make(file);

    LogCapture log;
    ex = Open("OWL");
    ASSERT_TRUE(Click(ex, "A"));
    const wxBitmap shown = ex->img->GetBitmap();
    ASSERT_TRUE(shown.IsOk()) << "an empty picture area";
    EXPECT_EQ(shown.GetSize(), ex->hangman.GetSize() * picture_scale);
    const wxImage one("2head_small.png", wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(SameImage(ex->hangman.ConvertToImage(), one));
    EXPECT_EQ(log.text, "Error: Picture " + file + " not shown: " + bad.reason +
                            "; 2head_small.png is shown enlarged\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadScaledPictures,
    ::testing::Values(
        BadScaled{"missing", [](const std::string&) {}, "not found"},
        BadScaled{"jpeg",
                  [](const std::string& f) { Write(f, "\xff\xd8\xff\xe0"); },
                  "not a PNG"},
        BadScaled{"the_1x_size",
                  [](const std::string& f) {
                      std::filesystem::copy_file("2head_small.png", f);
                  },
                  "not twice the size of the other"}),
    [](const ::testing::TestParamInfo<BadScaled>& info) {
        return info.param.name;
    });
INSTANTIATE_TEST_SUITE_P(PlatformFiles, BadScaledPictures,
                         ::testing::ValuesIn(PlatformOddFiles()),
                         [](const ::testing::TestParamInfo<BadScaled>& info) {
                             return info.param.name;
                         });

// What a screen reader says of the mask and the picture, for each word
// and at each stage: each hidden letter spelled "blank", the picture named
// by the tries used, and an empty picture area said to be one.
std::string Said(wxWindow* widget) { return SpokenName(widget); }

TEST_F(Window, MaskAndPictureAsAScreenReaderSaysThem) {
    const std::map<std::string, std::string> spelled = {
        {"GAME", "G, blank, blank, E"},
        {"SOUND", "S, blank, blank, blank, D"},
        {"OWL", "O, blank, L"}};
    for (const auto& [word, said] : spelled) {
        SCOPED_TRACE(word);
        ex = Open(word);
        EXPECT_EQ(Said(ex->hang), said);
        EXPECT_EQ(ex->hang->GetLabel(), ex->guess_word);
        EXPECT_EQ(Said(ex->img), "Gallows, 0 of 6 tries used");
        const std::string misses = Misses(word);
        for (int used = 1; used <= 6; ++used) {
            ASSERT_TRUE(Click(ex, misses.substr(used - 1, 1)));
            EXPECT_EQ(Said(ex->img),
                      "Gallows, " + std::to_string(used) + " of 6 tries used");
        }
        ex->Destroy();
        ex = nullptr;
    }
    ex = Open("GAME");
    ASSERT_TRUE(Click(ex, "A"));
    EXPECT_EQ(Said(ex->hang), "G, A, blank, E");
    PictureFolder folder("hangman-unsaid");
    ASSERT_TRUE(Click(ex, "B"));
    EXPECT_EQ(Said(ex->img), "No picture: its file could not be read");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Toolkit toolkit(argc, argv);
    if (!toolkit.ok) return 1;
    // A toolkit assertion fails the test instead of opening a dialog.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion " << cond << " in " << func
                      << " at " << file << ":" << line << ": " << msg;
    });
    return RUN_ALL_TESTS();
}
