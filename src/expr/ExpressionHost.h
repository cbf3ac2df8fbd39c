#pragma once

#include "expr/Value.h"

#include <cstdint>
#include <random>
#include <string>

namespace zintra {

class ExtendedPropertyInterface;

// What expressions read from the world outside their variables: the screen, the mouse, the
// constants and text tables, the current player's global variables, the asset registries, the
// animation table and the random generator. The application answers with its own subclass; the
// defaults describe a bare framework (a 1024 x 768 screen, no player, no assets, no constants, no
// texts). TableExpressionHost adds the process-wide constants and text tables, which is what tools
// and tests start from.
class ExpressionHost {
public:
    explicit ExpressionHost(std::uint32_t randomSeed = 1) : random_(randomSeed) {}
    virtual ~ExpressionHost() = default;

    virtual int ScreenWidth() const { return 1024; }
    virtual int ScreenHeight() const { return 768; }
    virtual float PointScale() const { return 1.0f; }
    virtual int MouseX() const { return 0; }
    virtual int MouseY() const { return 0; }
    virtual bool SupportsShaders() const { return false; }

    // The constant of that name; int 0 when there is none.
    virtual Value Constant(const std::string& name) const { return Value::Int(0); }
    // The localized text of a key; "" when there is none.
    virtual std::string Localize(const std::string& key) const { return ""; }
    // The current player's global variables; null while no player is loaded.
    virtual VariableMap* GlobalVariables() { return nullptr; }
    // The image registered under a name; null when there is none.
    virtual ExtendedPropertyInterface* FindImage(const std::string& name) { return nullptr; }
    // Sound and track ids; -1 when the name is unknown.
    virtual int SoundId(const std::string& name) { return -1; }
    virtual int TrackId(const std::string& name) { return -1; }
    virtual bool AnimationExists(const std::string& name) { return false; }

    // The program's random generator.
    virtual std::uint32_t NextRandom() { return random_(); }

private:
    std::mt19937 random_;
};

} // namespace zintra
