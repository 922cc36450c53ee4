#pragma once
// Bank characters from what a user types. Without a kana lock, kana comes
// through an input method as full-width text (katakana or hiragana), letters
// and digits often full-width too; the bank's files take only the single-byte
// bank characters (textrules.h). ToBankCharacters turns each typed character
// that has a bank form into it:
//  - katakana and hiragana into half-width katakana, voiced ones with their
//    mark (ガ -> ｶﾞ, パ -> ﾊﾟ, ヴ -> ｳﾞ); small kana into large ones as bank
//    names write them (ャ -> ﾔ, ッ -> ﾂ, also the half-width ｧ to ｯ); ヲ and
//    ｦ into ｵ, ヰ and ヱ into ｲ and ｴ;
//  - the long-vowel mark (ー, ｰ) into "-";
//  - full-width letters, digits, space and the symbols $ & ( ) * , - . / into
//    ASCII, 「 」 into ｢ ｣, the voicing marks into ﾞ ﾟ;
//  - lower-case letters into upper case.
// Any other character stays as typed, so the check of the field still names
// it. Converting a converted text again changes nothing.
#include <QString>

namespace kelbrin {

// The typed text with every character that has a bank form turned into it.
QString ToBankCharacters(const QString& typed);

} // namespace kelbrin
