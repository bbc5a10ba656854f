#pragma once
#include "engine/math/Vec3.h"

#include <string>
#include <vector>

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// Predicts what each press of the stage control does to a design: which parts fire, what is
/// dropped, and how much the engines then running can give before their propellant is gone.
/// Pure and headless; it follows the flight's own rules (the staging rule, separation, the
/// engines' draw from every joined container and the transfer between joined containers).
class StageAnalysis {
public:
    /// One part as the analysis sees it.
    struct Part {
        int id = 0;
        std::string name;
        /// Position in the craft's frame [m].
        zelvar::Vec3 pos;
        bool stageable = false;
        bool neverActivated = true;
        /// Current mass including contents [kg].
        float mass = 0.0f;
        /// Directly attached parts (part ids).
        std::vector<int> attached;

        bool container = false;
        bool engineContainer = false;
        /// First compound of the container; empty when it holds none.
        std::string formula;
        /// Moles of that compound.
        float moles = 0.0f;
        /// Containers joined without a pipe (the flight's flow-neighbour list).
        std::vector<int> flowNeighbours;
        /// Per outlet, the part id it feeds (0 unconnected).
        std::vector<int> pipeOut;
        /// Per inlet, the part id feeding it (0 unconnected).
        std::vector<int> pipeIn;

        bool engine = false;
        bool solid = false;
        std::string fuel;
        /// Force at power 1 [N] and demand per joined container at power 1 [mol/s].
        float thrust = 0.0f;
        float flowRate = 0.0f;
        /// Component of the thrust direction along the craft's up axis.
        float axial = 1.0f;
        /// The engine is on already.
        bool running = false;

        /// An unspent separator.
        bool separator = false;
    };

    /// One press of the stage control and the burn that follows it until every running engine
    /// has drawn all the propellant it can reach.
    struct Stage {
        /// Part type the press fires.
        std::string name;
        /// Ids of the fired parts, in part order.
        std::vector<int> parts;
        /// Mass at the press, and at the end of the burn after it (drops included) [kg].
        float massBefore = 0.0f;
        float massAfter = 0.0f;
        /// Of the burn [m/s]. The engines' thrust does not depend on the air, so this holds in
        /// vacuum and at sea level alike.
        float deltaV = 0.0f;
        /// Axial thrust of the running engines at the start of the burn, full throttle [N].
        float thrust = 0.0f;
        /// thrust / (weight on the reference body after the drop); 0 without thrust.
        float thrustToWeight = 0.0f;
        /// At full rate until the propellant is gone [s].
        float burnTime = 0.0f;
        /// Propellant use at the start of the burn [kg/s].
        float massFlow = 0.0f;
    };

    struct Result {
        std::vector<Stage> stages;
        float totalDeltaV = 0.0f;
        /// Mass before the first press [kg].
        float startMass = 0.0f;
    };

    /// What the craft's engines give now: the running engines that reach propellant, or when
    /// none runs, those the next press lights, at full throttle.
    struct Propulsion {
        /// Axial thrust [N] and propellant use [kg/s].
        float thrust = 0.0f;
        float massFlow = 0.0f;
    };
    static Propulsion CurrentPropulsion(std::vector<Part> parts, float throttle = 0.1f);
    /// Time to gain `deltaV` [m/s] from `mass` [kg] with that propulsion [s]; infinite without
    /// thrust or when the burn would use more than the whole mass.
    static float BurnTime(float deltaV, float mass, const Propulsion& p);

    /// The parts of a construction or a craft (its direct children that carry a part
    /// component), with the flight's flow neighbours worked out from the attachments.
    static std::vector<Part> FromCraft(const zelvar::SceneObject& root);

    /// Every press from the first until nothing is left to stage. `g`: surface gravity of the
    /// body the thrust to weight is given for [m/s²]; `throttle`: liquid engines' power command.
    static Result Analyse(std::vector<Part> parts, float g = 9.81f, float throttle = 0.1f);
};

} // namespace ZelvarG
