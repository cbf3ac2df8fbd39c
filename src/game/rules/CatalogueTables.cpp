/*
 * Feeds the puzzle, set and grid tables into the Catalogue that the caller passes in. Constructing
 * a table object does the whole load: its constructor starts the XML load, whose start tags and
 * texts arrive at the overrides. These wrap the parser in ParserAttributes and pass the item on to
 * the reading rules, which write the Catalogue.
 */
#include "game/rules/CatalogueTables.h"

#include "data/Constants.h"
#include "game/rules/GameKey.h"
#include "game/rules/ParserAttributes.h"

namespace glimmora {

std::string PuzzleTableName(const std::string& gameKey) {
    return "puzzles_" + gameKey + ".xml";
}

void ReadPicturePalette(Catalogue& catalogue, const zintra::Image* artTiles) {
    catalogue.SetPalette({artTiles, zintra::Constants::Lookup("shades").ToInt()});
}

PuzzleStats::PuzzleStats(Catalogue& catalogue, zintra::ErrorReporter* reporter)
    : zintra::Parser(reporter), reader_(catalogue) {
    LoadPropertyXml(PuzzleTableName(kGameKey));
}

void PuzzleStats::OnStartTag(const std::string& name) {
    reader_.OnStartTag(name, ParserAttributes(*this));
}

void PuzzleStats::OnText(const std::string& text) {
    reader_.OnText(text);
}

SetStats::SetStats(Catalogue& catalogue, zintra::ErrorReporter* reporter, TrackIdLookup trackIds)
    : zintra::Parser(reporter), reader_(catalogue) {
    // The lookup has to be in place before the load below, because track names are resolved while
    // the tags are being read.
    if (trackIds) {
        SetTrackIdLookup(std::move(trackIds));
    }
    LoadPropertyXml("sets7.xml");
}

void SetStats::OnStartTag(const std::string& name) {
    reader_.OnStartTag(name, ParserAttributes(*this));
}

GameStats::GameStats(Catalogue& catalogue, zintra::ErrorReporter* reporter)
    : zintra::Parser(reporter), catalogue_(catalogue) {
    LoadPropertyXml("game.xml");
}

void GameStats::OnStartTag(const std::string& name) {
    ReadGridRule(catalogue_, name, ParserAttributes(*this));
}

} // namespace glimmora
