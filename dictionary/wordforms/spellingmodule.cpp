// The module kzw_spelling: Hunspell's suggestions, loaded at the first word a look-up did not find
// (SpellingModule).
#include "dictionary/wordforms/hunspellspeller.h"

extern "C" Q_DECL_EXPORT kzw::Speller* kzw_make_speller() {
    return new kzw::HunspellSpeller;
}
