#pragma once
// Dynamic resolution: the scale of the window the 3D view is drawn at. It drops a step when
// frames run over their budget and climbs back a step after a long run of frames with room
// to spare; never below two thirds. The UI is always drawn at the window's own size.
namespace scope {

class ResolutionScale {
public:
    static constexpr float kLowest = 2.0f / 3.0f;
    static constexpr float kStep = 1.0f / 12.0f;

    explicit ResolutionScale(float budgetSeconds = 1.0f / 60.0f) : budget_(budgetSeconds) {}

    // Feeds the time one frame took, seconds (from one frame's start to the next's); a
    // frame of more than a second (a load, a stall) is ignored.
    void frame(float seconds);
    float scale() const { return scale_; }
    // A fixed scale (screenshots, tests): clamped to [kLowest, 1]; frames no longer move it.
    void fix(float scale);
    bool fixed() const { return fixed_; }

private:
    float budget_;
    float scale_ = 1;
    bool fixed_ = false;
    int over_ = 0;   // frames in a row over the budget
    int under_ = 0;  // frames in a row well within it
    int hold_ = 0;   // frames before the scale may climb again after a drop
};

}  // namespace scope
