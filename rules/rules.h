// The game's rules: the alphabet, the word list, the pool of words still to
// be asked, and one round's state. Plain C++; nothing here knows the screen.
#pragma once

#include <map>
#include <random>
#include <string>
#include <vector>

// The 26 letters A to Z, each a one-letter text, in order.
extern const std::vector<std::string> alpha;
// The built-in word list, in its fixed order.
extern const std::vector<std::string> words;
// The pool: words a draw may return. A won word leaves it; when a draw finds
// it empty it is refilled from `words` in list order.
extern std::vector<std::string> w;

// The process-wide random engine behind every draw, seeded once from
// std::random_device. Tests seed it to make draws repeatable.
std::mt19937& engine();

// One word of the pool, chosen uniformly; refills an empty pool first. The
// word stays in the pool.
std::string DrawWord();

// Takes a won word out of the pool.
void RemoveWonWord(const std::string& won);

// Misses allowed in a round; the sixth loses it.
inline constexpr int tries_per_round = 6;

enum class Outcome { playing, won, lost };

// What one guess did, so that the window only has to read it.
struct Guess {
    bool hit = false;           // the letter is in the word
    bool mask_changed = false;  // a hit that revealed something new
    bool counted = false;       // a miss that cost a try
    int tries = 0;              // tries left after the guess
    Outcome outcome = Outcome::playing;
};

// The state of one round.
struct Round {
    std::string word;
    int n = 2;      // letters shown from the start: the first and the last
    int sz = 0;     // letters hidden at the start
    int tries = tries_per_round;  // misses still allowed
    std::string guess_word;               // the mask: revealed letters and '_'
    std::map<std::string, bool> pressed;  // letters guessed this round

    // Starts a round on a word from DrawWord().
    void StartRound();
    // Starts a round on the given word (of at least two letters).
    void StartRound(const std::string& drawn);
    // Applies one guess of a letter of `alpha`.
    Guess GuessLetter(const std::string& letter);
};
