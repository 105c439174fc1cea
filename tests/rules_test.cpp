/*
 * Checks the word pool and single rounds by calling the rules directly, with no window. The pool
 * `w` and the random engine are globals that outlive a test, so the fixture puts both back to a
 * known state before each one. Round tests start a `Round` on a chosen word, feed it letters, and
 * compare both the returned `Guess` and the round's own fields. Pool tests draw and remove words
 * and look at what `w` holds afterwards. `main` copies the pool before the first fixture can
 * overwrite it.
 */
#include "rules/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Tests that empty or shrink the pool, or reseed the engine, do not disturb the next one. The
// fixed seed also makes the draws of a test the same on every run.
class Rules : public ::testing::Test {
protected:
    void SetUp() override {
        w = words;
        engine().seed(12345);
    }
};

// Splits a string into the one-letter strings that `GuessLetter` takes: "EW" gives "E", "W". An
// empty string gives no letters, so a row without guesses shows the round as it started.
std::vector<std::string> Letters(const std::string& s) {
    std::vector<std::string> out;
    for (char c : s) out.push_back(std::string(1, c));
    return out;
}

TEST_F(Rules, DataIsFixed) {
    // Stops the test here on a wrong size, since the loop below indexes up to 25.
    ASSERT_EQ(alpha.size(), 26u);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(alpha[i], std::string(1, 'A' + i));
    EXPECT_EQ(words, (std::vector<std::string>{"GAME", "SOUND", "OWL"}));
}

// The pool as the program found it, before any test touched it.
std::vector<std::string> pool_at_start;

// Compares the copy taken in `main`: by now `SetUp` has assigned `w`, so looking at `w` would
// prove nothing.
TEST_F(Rules, PoolStartsAsTheWholeList) {
    EXPECT_EQ(pool_at_start,
              (std::vector<std::string>{"GAME", "SOUND", "OWL"}));
}

TEST_F(Rules, StartRoundShowsOnlyTheEnds) {
    const std::map<std::string, std::string> masks = {
        {"GAME", "G__E"},
        {"SOUND", "S___D"},
        {"OWL", "O_L"},
        // An end letter that also stands inside stays hidden there.
        {"ALPACA", "A____A"}};
    for (const auto& [word, mask] : masks) {
        // The round is dirtied first, with tries at 2 and Q pressed, so that the checks fail if
        // `StartRound` relies on a fresh object instead of resetting these.
        Round r;
        r.tries = 2;
        r.pressed["Q"] = true;
        r.StartRound(word);
        EXPECT_EQ(r.word, word);
        EXPECT_EQ(r.guess_word, mask);
        EXPECT_EQ(r.n, 2);
        EXPECT_EQ(r.sz, static_cast<int>(word.size()) - 2);
        EXPECT_EQ(r.tries, 6);
        ASSERT_EQ(r.pressed.size(), 26u);
        for (const auto& letter : alpha) EXPECT_FALSE(r.pressed[letter]);
    }
}

// One round per row: the guesses in order, then what the round shows.
struct Play {
    std::string word;
    // One letter a guess, in the order played.
    std::string guesses;
    std::string mask;
    // Tries left, counted down from 6.
    int tries;
    Outcome outcome;
};

// Found by googletest through the argument's type; a failing row is then reported as, say, OWL by
// "EW".
void PrintTo(const Play& p, std::ostream* os) {
    *os << p.word << " by \"" << p.guesses << "\"";
}

class RoundTable : public ::testing::TestWithParam<Play> {};

TEST_P(RoundTable, EndsAsExpected) {
    const Play& p = GetParam();
    Round r;
    r.StartRound(p.word);
    // Stands for the round before any guess, so a default `Guess` has to read as still playing:
    // the first pass of the loop and the row without guesses both depend on it.
    Guess last;
    for (const auto& letter : Letters(p.guesses)) {
        // Guards the table itself: a row with letters left over after a win or loss is a mistake
        // in the row.
        ASSERT_EQ(last.outcome, Outcome::playing) << "guessed after round end";
        last = r.GuessLetter(letter);
        EXPECT_TRUE(r.pressed[letter]);
        EXPECT_EQ(last.tries, r.tries);
    }
    EXPECT_EQ(r.guess_word, p.mask);
    EXPECT_EQ(r.tries, p.tries);
    EXPECT_EQ(last.outcome, p.outcome);
}

// XYZAM on GAME: three misses take 6 tries to 3, then A and M fill the mask. QOQQU on SOUND: Q
// costs one try the first time only, leaving 5, while O and U open SOU_D. In BCDFHAI the hit on A
// gives no try back, so the sixth miss, I, still loses.
INSTANTIATE_TEST_SUITE_P(
    Rounds, RoundTable,
    ::testing::Values(Play{"OWL", "", "O_L", 6, Outcome::playing},
                      Play{"OWL", "W", "OWL", 6, Outcome::won},
                      Play{"OWL", "EW", "OWL", 5, Outcome::won},
                      Play{"OWL", "OL", "O_L", 6,
                           Outcome::playing},  // ends are hits
                      Play{"GAME", "XYZAM", "GAME", 3, Outcome::won},
                      Play{"GAME", "BCDFHI", "G__E", 0, Outcome::lost},
                      Play{"GAME", "BCDFHAI", "GA_E", 0, Outcome::lost},
                      Play{"SOUND", "OUN", "SOUND", 6, Outcome::won},
                      Play{"SOUND", "QOQQU", "SOU_D", 5, Outcome::playing},
                      Play{"SOUND", "ABCEFG", "S___D", 0, Outcome::lost},
                      Play{"ALPACA", "A", "A__A_A", 6, Outcome::playing}));

// A hit need not change the mask, and a miss need not cost a try, so the three flags are checked
// apart from each other.
TEST_F(Rules, GuessReportsWhatHappened) {
    Round r;
    r.StartRound("GAME");
    Guess g = r.GuessLetter("A");
    EXPECT_TRUE(g.hit);
    EXPECT_TRUE(g.mask_changed);
    EXPECT_FALSE(g.counted);

    g = r.GuessLetter("G");  // shown already: a hit that changes nothing
    EXPECT_TRUE(g.hit);
    EXPECT_FALSE(g.mask_changed);
    EXPECT_EQ(g.tries, 6);

    g = r.GuessLetter("Q");
    EXPECT_FALSE(g.hit);
    EXPECT_TRUE(g.counted);
    EXPECT_EQ(g.tries, 5);

    g = r.GuessLetter("Q");  // the same miss again costs nothing
    EXPECT_FALSE(g.hit);
    EXPECT_FALSE(g.counted);
    EXPECT_EQ(g.tries, 5);
    EXPECT_EQ(g.outcome, Outcome::playing);
}

TEST_F(Rules, TriesNeverFallBelowZero) {
    Round r;
    r.StartRound("OWL");
    // None of A to J is in OWL: ten misses against six tries, so the last four arrive after the
    // round is lost.
    for (const auto& letter : Letters("ABCDEFGHIJ")) r.GuessLetter(letter);
    EXPECT_EQ(r.tries, 0);
    EXPECT_EQ(r.GuessLetter("Z").outcome, Outcome::lost);
    EXPECT_EQ(r.tries, 0);
}

// Wins every word the pool offers, one after another, and checks what the
// pool holds at each step; then checks the refill.
TEST_F(Rules, PoolLosesWonWordsAndRefillsInListOrder) {
    for (int round = 0; round < 3; ++round) {
        const std::string drawn = DrawWord();
        ASSERT_NE(std::find(w.begin(), w.end(), drawn), w.end());
        RemoveWonWord(drawn);
        EXPECT_EQ(std::count(w.begin(), w.end(), drawn), 0);
        // The sizes run 2, 1, 0. `round` stops at 2, so the unsigned subtraction does not wrap.
        EXPECT_EQ(w.size(), 2u - round);
    }
    EXPECT_TRUE(w.empty());
    // Drawing from the empty pool is what refills it. The draw itself takes nothing out, so the
    // pool equals the whole list even though a word has just been drawn.
    const std::string drawn = DrawWord();
    EXPECT_EQ(w, words) << "the refill keeps the list order";
    EXPECT_NE(std::find(words.begin(), words.end(), drawn), words.end());
}

TEST_F(Rules, LostWordStaysInThePool) {
    Round r;
    r.StartRound();
    const std::string lost = r.word;
    // These are the 15 letters found in none of the three words, so each guess is a miss whichever
    // word was drawn, and the round is lost at the sixth, J.
    for (const auto& letter : Letters("BCFHIJKPQRTVXYZ")) {
        if (r.GuessLetter(letter).outcome == Outcome::lost) break;
    }
    ASSERT_EQ(r.tries, 0);
    EXPECT_EQ(w, words);
    bool again = false;
    // With three words equally likely, 100 draws would all miss the lost one with a chance of
    // about (2/3)^100, or 2.5e-18.
    for (int i = 0; i < 100 && !again; ++i) again = DrawWord() == lost;
    EXPECT_TRUE(again);
}

TEST_F(Rules, AfterAWinOnlyTheOthersAreDrawn) {
    RemoveWonWord("GAME");
    // Two words remain and drawing removes neither, so the pool does not run empty and refill with
    // GAME during the loop.
    for (int i = 0; i < 300; ++i) EXPECT_NE(DrawWord(), "GAME");
}

// Chi-square goodness of fit over many seeded draws. With two degrees of
// freedom the 0.999 quantile is 13.82: a fair draw fails one seed in a
// thousand, and these seeds are fixed, so the test is repeatable.
TEST_F(Rules, DrawIsUniform) {
    const int draws = 30000;
    for (unsigned seed : {1u, 2u, 3u}) {
        engine().seed(seed);
        std::map<std::string, int> seen;
        for (int i = 0; i < draws; ++i) ++seen[DrawWord()];
        const double expected = draws / 3.0;
        double chi2 = 0;
        for (const auto& word : words) {
            // Each word is expected 10000 times. Counts of 10100, 9950 and 9950 give 1 + 0.25 +
            // 0.25 = 1.5, well under the limit; a word missing from the draws counts as 0 and adds
            // 10000 by itself.
            const double d = seen[word] - expected;
            chi2 += d * d / expected;
        }
        EXPECT_LT(chi2, 13.82) << "seed " << seed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Copied here and not in the variable's initializer, because the order in which globals of
    // different source files are initialized is not fixed; by `main` the pool is ready.
    pool_at_start = w;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
