#pragma once
#include <memory>
#include <vector>

namespace zelvar {
class Texture;
}

namespace ZelvarG {

/// The loading-screen pictures, an asset shared by the scenes' controllers.
class MenuData {
public:
    std::vector<std::shared_ptr<zelvar::Texture>> LoadArt;

    /// The game's own loading pictures, painted in code once per run and shared afterwards.
    static std::shared_ptr<MenuData> shared();
    /// Paints `count` loading pictures of width x height pixels (rockets and planets on skies).
    static std::vector<std::shared_ptr<zelvar::Texture>> paintLoadArt(int count, int width, int height);
};

} // namespace ZelvarG
