#pragma once

namespace ZelvarG {

/// A part behaviour whose fairing follows the parts around it (the stage separator's): the
/// assembly core refits every such fairing after each change to the construction.
class FairingRefit {
public:
    virtual ~FairingRefit() = default;
    virtual void AdaptFairing() = 0;
};

} // namespace ZelvarG
