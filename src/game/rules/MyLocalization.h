#pragma once

#include "data/Localization.h"
#include "game/rules/CatalogueReaders.h"

namespace glimmora {

// "localization.xml" for this game: the ordinary texts, plus per set the info texts of its
// puzzles ("set" elements name the set, the text of each "puzzle" element is the next info text)
// that the level-complete screen shows. Loads in its constructor.
class MyLocalization : public zintra::Localization {
public:
    MyLocalization(Catalogue& catalogue, zintra::ErrorReporter* reporter);

protected:
    void OnStartTag(const std::string& name) override;
    void OnText(const std::string& text) override;

private:
    PuzzleInfoReader info_;
};

} // namespace glimmora
