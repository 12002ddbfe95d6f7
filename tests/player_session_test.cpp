// The player's program's session, action by action: Ctrl+N is a change at its step that the
// timeline keeps, D pauses a running world and steps it back, and Escape closes what is open
// before it asks whether to quit.

#include "persistence/scene_file.hpp"
#include "sand/particle_simulation.hpp"
#include "session/actions.hpp"
#include "session/autosave.hpp"
#include "session/escape.hpp"
#include "session/rewind.hpp"
#include "session/session.hpp"
#include "support/catalogue.hpp"

#include <gtest/gtest.h>
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using M = MaterialID;

sf::Event key_press(sf::Keyboard::Key code) {
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = code;
    return event;
}

class PlayerSession : public CatalogueTest {
protected:
    static void SetUpTestSuite() {
        CatalogueTest::SetUpTestSuite();
        font = std::make_unique<sf::Font>();
        ASSERT_TRUE(font->loadFromFile("fonts/Arial.ttf"));
    }
    static void TearDownTestSuite() { font.reset(); }

    void SetUp() override {
        gen.seed(5);
        window = std::make_unique<sf::RenderWindow>(sf::VideoMode(640, 360, 32), "Siltbox");
        session = std::make_unique<Session>(*window, *font, ParticleSimulation({64, 32}),
                                            std::nullopt, false, true);
        session->player = true;
        use_player_defaults(*session);
        session->sim.brush_at_cell(5, {20, 10}, M::Sand);
        session->timeline.restart(session->sim, gen.get_state());
        for (int s = 0; s < 40; ++s) {
            session->timeline.step(session->sim);
        }
    }

    static inline std::unique_ptr<sf::Font> font;
    std::unique_ptr<sf::RenderWindow> window;
    std::unique_ptr<Session> session;
};

TEST_F(PlayerSession, ANewWorldIsAChangeAtItsStepThatDAndUndoGoBackPast) {
    Session& s = *session;
    const std::size_t sand = s.sim.get_particle_count();
    ASSERT_GT(sand, 0u);
    new_world(s, {});
    EXPECT_EQ(s.sim.get_particle_count(), 0u);
    EXPECT_EQ(s.sim.get_step_count(), 40u) << "emptied at the step it was on";
    // D: the step before, with its sand; the kept past reaches back to the first step.
    step_back(s, {});
    EXPECT_EQ(s.timeline.position(), 39u);
    EXPECT_EQ(s.sim.get_particle_count(), sand);
    EXPECT_EQ(s.timeline.first_step(), 0u);
    // Forward again, the emptied world comes back at step 40; Ctrl+Z then undoes the clearing.
    s.timeline.step(s.sim);
    EXPECT_EQ(s.sim.get_particle_count(), 0u);
    undo(s, {});
    EXPECT_EQ(s.sim.get_particle_count(), sand);
    EXPECT_EQ(s.sim.get_step_count(), 40u);
    s.timeline.observe(s.sim, gen.get_state());
    EXPECT_EQ(s.timeline.first_step(), 0u) << "the past kept through the undo";
}

TEST_F(PlayerSession, DWhileTheWorldRunsPausesAndStepsBack) {
    Session& s = *session;
    s.paused = false;
    step_back(s, {});
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(s.timeline.position(), 39u);
    EXPECT_TRUE(s.status.visible()) << "it says what it did";
    // Elsewhere than the player's program D still waits for a pause.
    s.player = false;
    s.paused = false;
    step_back(s, {});
    EXPECT_FALSE(s.paused);
    EXPECT_EQ(s.timeline.position(), 39u);
}

TEST_F(PlayerSession, EscapeClosesWhatIsOpenThenAsksBeforeQuitting) {
    Session& s = *session;
    s.key_guide.toggle();
    s.panel.open();
    // The panel lies over the guide: it goes first, then the guide, then nothing is left.
    EXPECT_TRUE(answer_escape(s, key_press(sf::Keyboard::Escape)));
    EXPECT_FALSE(s.panel.is_open());
    EXPECT_TRUE(s.key_guide.visible());
    EXPECT_TRUE(answer_escape(s, key_press(sf::Keyboard::Escape)));
    EXPECT_FALSE(s.key_guide.visible());
    EXPECT_FALSE(s.quit_asked);
    // Nothing open: the question. Shift alone answers nothing, another key stays.
    EXPECT_TRUE(answer_escape(s, key_press(sf::Keyboard::Escape)));
    EXPECT_TRUE(s.quit_asked);
    EXPECT_FALSE(answer_escape(s, key_press(sf::Keyboard::LShift)));
    EXPECT_TRUE(s.quit_asked);
    EXPECT_TRUE(answer_escape(s, key_press(sf::Keyboard::X)));
    EXPECT_FALSE(s.quit_asked);
    EXPECT_TRUE(s.window.isOpen());
    // Other keys pass on while nothing is asked; Escape, then Enter, quits.
    EXPECT_FALSE(answer_escape(s, key_press(sf::Keyboard::X)));
    EXPECT_TRUE(answer_escape(s, key_press(sf::Keyboard::Escape)));
    EXPECT_TRUE(answer_escape(s, key_press(sf::Keyboard::Enter)));
    EXPECT_FALSE(s.window.isOpen());
}

// The world kept and offered back: an empty world keeps nothing, a failed keep says why, Enter
// resumes the kept world and another key leaves the fresh one.
TEST_F(PlayerSession, TheKeptWorldIsOfferedBackAndEnterResumesIt) {
    Session& s = *session;
    const std::string path = testing::TempDir() + "player_session_autosave.silt";
    std::remove(path.c_str());
    ASSERT_EQ(keep_world(s, path), std::nullopt);
    const std::size_t sand = s.sim.get_particle_count();
    ASSERT_FALSE(scene_file_missing(path));
    const std::optional<std::string> failed = keep_world(s, testing::TempDir() + "no/such/a.silt");
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find("(the world kept before is as it was)"), std::string::npos) << *failed;

    s.sim.empty_cells();
    EXPECT_EQ(keep_world(s, path), std::nullopt);
    const std::vector<Particle> kept = load_scene_file(path).world->cells;
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                            [](const Particle& cell) { return cell.material != M::Air; }),
              static_cast<std::ptrdiff_t>(sand))
        << "the empty world kept nothing";

    offer_autosave(s, path);
    ASSERT_TRUE(s.resume_offer);
    // A modifier alone answers nothing; another key starts afresh.
    EXPECT_TRUE(answer_resume(s, key_press(sf::Keyboard::LControl)));
    EXPECT_TRUE(s.resume_offer);
    EXPECT_TRUE(answer_resume(s, key_press(sf::Keyboard::Space)));
    EXPECT_FALSE(s.resume_offer);
    EXPECT_EQ(s.sim.get_particle_count(), 0u);
    EXPECT_FALSE(answer_resume(s, key_press(sf::Keyboard::Space))) << "answered once";
    offer_autosave(s, path);
    EXPECT_TRUE(answer_resume(s, key_press(sf::Keyboard::Enter)));
    EXPECT_EQ(s.sim.get_particle_count(), sand);
    // Nothing is offered where nothing was kept.
    s.resume_offer.reset();
    std::remove(path.c_str());
    offer_autosave(s, path);
    EXPECT_FALSE(s.resume_offer);
}

}  // namespace
