/*
 * Draws a word from a shrinking pool, masks it, and applies letter guesses until the mask equals
 * the word or the tries run out. StartRound comes first, since GuessLetter works on the word and
 * mask it sets. Winning leaves the pool alone: the caller passes the word to RemoveWonWord, or it
 * can be drawn again.
 */
#include "rules.h"

#include <algorithm>

const std::vector<std::string> alpha = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

const std::vector<std::string> words = {"GAME", "SOUND", "OWL"};

// Must stay below `words`: globals in one source file are built in order, and this copies it.
std::vector<std::string> w = words;

std::mt19937& engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}

std::string DrawWord() {
    if (w.empty()) w.insert(w.end(), words.begin(), words.end());
    // Both bounds are inclusive; the refill above keeps size() - 1 from wrapping round.
    std::uniform_int_distribution<std::size_t> pick(0, w.size() - 1);
    return w[pick(engine())];
}

void RemoveWonWord(const std::string& won) {
    auto it = std::find(w.begin(), w.end(), won);
    if (it != w.end()) w.erase(it);
}

void Round::StartRound() { StartRound(DrawWord()); }

void Round::StartRound(const std::string& drawn) {
    word = drawn;
    n = 2;
    // SOUND gives 5 - 2 = 3, so the mask starts as S___D.
    sz = static_cast<int>(word.size()) - n;
    tries = tries_per_round;
    // Only the two ends show, even where an end letter also stands inside.
    guess_word = word.front() + std::string(sz, '_') + word.back();
    for (const auto& letter : alpha) pressed[letter] = false;
}

Guess Round::GuessLetter(const std::string& letter) {
    Guess g;
    const char l = letter.at(0);
    g.hit = word.find(l) != std::string::npos;
    if (g.hit) {
        std::string mask = guess_word;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (word[i] == l) mask[i] = l;
        // Compared before guess_word is overwritten; guessing S in S___D is a hit that changes
        // nothing.
        g.mask_changed = mask != guess_word;
        guess_word = mask;
        if (guess_word == word) g.outcome = Outcome::won;
    } else {
        // A round already lost takes no further try.
        if (!pressed[letter] && tries > 0) {
            --tries;
            g.counted = true;
        }
        if (tries == 0) g.outcome = Outcome::lost;
    }
    g.tries = tries;
    // Set only after the test above, so a repeated miss costs no second try.
    pressed[letter] = true;
    return g;
}
