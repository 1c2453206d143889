/*
 * Holds a fixed table of words and hands out a view of its first entries. The table is built at
 * compile time and commonWords() is the one way to it from outside, since it sits in an unnamed
 * namespace. A word's place in the table is its rank: nothing is sorted or counted at run time, so
 * moving a word changes which shorter lists contain it. The array's size is kCommonWordCount, so
 * the constant and the table must be changed together: surplus words do not compile, while a
 * shortfall compiles and leaves empty views at the end.
 */
#include "practice/word_list.h"

#include <array>

namespace cwsuite::practice {

namespace {
// The commonest words of written and spoken English, the commonest first:
// the grammar words, then the everyday verbs, nouns and adjectives.
constexpr std::array<std::string_view, kCommonWordCount> kWords = {
    "the", "be", "to", "of", "and", "a", "in", "that", "have", "I", "it", "for",
    "not", "on", "with", "he", "as", "you", "do", "at", "this", "but", "his",
    "by", "from", "they", "we", "say", "her", "she", "or", "an", "will", "my",
    "one", "all", "would", "there", "their", "what", "so", "up", "out", "if",
    "about", "who", "get", "which", "go", "me", "when", "make", "can", "like",
    "time", "no", "just", "him", "know", "take", "people", "into", "year",
    "your", "good", "some", "could", "them", "see", "other", "than", "then",
    "now", "look", "only", "come", "its", "over", "think", "also", "back",
    "after", "use", "two", "how", "our", "work", "first", "well", "way", "even",
    "new", "want", "because", "any", "these", "give", "day", "most", "us", "is",
    "was", "are", "were", "has", "had", "did", "said", "been", "made", "thing",
    "man", "world", "life", "hand", "part", "child", "eye", "woman", "place",
    "week", "case", "point", "government", "company", "number", "group",
    "problem", "fact", "very", "more", "many", "much", "still", "here", "where",
    "through", "down", "should", "own", "long", "little", "great", "old", "big",
    "high", "such", "last", "small", "again", "same", "right", "need", "off",
    "let", "find", "tell", "ask", "seem", "feel", "try", "leave", "call",
    "keep", "begin", "help", "talk", "turn", "start", "show", "hear", "play",
    "run", "move", "live", "believe", "hold", "bring", "happen", "write", "sit",
    "stand", "lose", "pay", "meet", "include", "learn", "lead", "understand",
    "watch", "follow", "stop", "speak", "read", "add", "grow", "open", "walk",
    "win", "offer", "remember", "love", "appear", "buy", "wait", "serve",
    "send", "expect", "build", "stay", "fall", "cut", "reach", "school",
    "state", "family", "student", "country", "home", "water", "room", "mother",
    "area", "money", "story", "month", "lot", "study", "book", "job", "word",
    "business", "side", "kind", "head", "house", "friend", "father", "power",
    "hour", "game", "line", "end", "member", "law", "car", "city", "name",
    "team", "minute", "idea", "body", "information", "face", "level", "office",
    "door", "health", "person", "art", "war", "history", "party", "result",
    "change", "morning", "reason", "girl", "moment", "air", "teacher", "force",
    "night", "question", "young", "different", "black", "important", "bad",
    "white", "real", "best", "social", "public", "sure", "low", "early", "able",
    "human", "local", "late", "hard", "better", "strong", "possible", "whole",
    "free", "true", "full", "special", "easy", "clear", "certain", "short",
    "wrong", "past", "fine", "common", "poor", "natural", "hot", "happy",
    "ready", "simple", "left", "dark", "cold", "final", "main", "green", "nice",
    "went", "came", "saw", "took", "knew", "thought", "told", "found", "gave",
    "got", "put", "set", "began", "sat", "ran", "felt", "kept", "brought",
    "heard", "meant", "stood", "each", "may", "before", "too", "mean", "boy",
    "around", "form", "three", "does", "another", "large", "must", "why", "men",
    "land", "picture", "spell", "away", "animal", "page", "letter", "answer",
    "every", "near", "food", "between", "below", "plant", "tree", "never",
    "earth", "light", "under", "few", "while", "along", "might", "close",
    "something", "next", "example", "always", "those", "both", "paper",
    "together", "often", "until", "children", "feet", "mile", "sea", "river",
    "four", "carry", "once", "without", "second", "later", "miss", "enough",
    "eat", "far", "really", "almost", "above", "sometimes", "mountain", "soon",
    "list", "song", "being", "music", "color", "sun", "fish", "mark", "dog",
    "horse", "complete", "since", "ever", "piece", "usually", "friends",
    "order", "red", "become", "top", "ship", "across", "today", "during",
    "however", "hours", "happened", "measure", "reached", "listen", "wind",
    "rock", "space", "covered", "fast", "several", "himself", "toward", "five",
    "step", "passed", "hundred", "against", "pattern", "table", "north",
    "slowly", "map", "farm", "pulled", "draw", "voice", "seen", "cried", "plan",
    "notice", "south", "sing", "ground", "king", "town", "unit", "figure",
    "field", "travel", "wood", "fire", "upon", "done", "road", "half", "ten",
    "fly", "box", "finally", "correct", "oh", "quickly", "became", "shown",
    "minutes", "stars", "front", "street", "decided", "contain", "course",
    "surface",
};
}  // namespace

// Takes any int and limits it to the table: 3 gives "the", "be", "to", while -5 gives an empty
// span and 900 gives the same as kCommonWordCount. The span points into the constant table, so it
// stays valid for the whole run of the program and the caller owns and frees nothing.
std::span<const std::string_view> commonWords(int count) {
  // The limits are applied while the count is still an int. Cast first, a count of -5 would become
  // a huge std::size_t and come out as the whole table instead of no words.
  const auto n = static_cast<std::size_t>(
      count < 0 ? 0 : count > kCommonWordCount ? kCommonWordCount : count);
  // first(n) requires n to be no larger than the span, which the limit above guarantees; 0 is
  // allowed and gives an empty span.
  return std::span<const std::string_view>(kWords).first(n);
}

}  // namespace cwsuite::practice
