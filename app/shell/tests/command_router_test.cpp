/*
 * Checks how CommandRouter finds the target for a command id. The router asks a chain function for
 * an ordered list of CommandTarget pointers, which may hold nulls, and the first target with a
 * matching handler wins. Execute reports whether one was found; Update returns the enabled,
 * checked and text state for a menu entry or button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/command_router.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace command_router_test {

using namespace pavrino::app;

namespace {

struct Chain {
  CommandTarget view, doc, child, main, app;
  bool hasView = true, hasDoc = true;
  // Builds the list afresh on each call, so clearing hasView or hasDoc changes the route at the
  // next command. The pointers lead into this object, which must outlive their use.
  std::vector<CommandTarget*> Get() {
    return {hasView ? &view : nullptr, hasDoc ? &doc : nullptr, &child, &main, &app};
  }
};

}  // namespace

TEST(CommandRouter, FirstTargetAlongTheChainTakesTheCommand) {
  Chain c;
  std::vector<std::string> log;
  c.doc.OnCommand(100, [&] { log.push_back("doc"); });
  c.main.OnCommand(100, [&] { log.push_back("main"); });
  c.app.OnCommand(100, [&] { log.push_back("app"); });
  c.app.OnCommand(200, [&] { log.push_back("app200"); });
  CommandRouter r;
  r.SetChain([&] { return c.Get(); });

  EXPECT_TRUE(r.Execute(100));
  EXPECT_TRUE(r.Execute(200));
  c.hasDoc = false;  // document window closed: the frame takes it
  // The same id now reaches main, which stands before app in the chain.
  EXPECT_TRUE(r.Execute(100));
  EXPECT_FALSE(r.Execute(300));
  EXPECT_EQ(log, (std::vector<std::string>{"doc", "app200", "main"}));
}

TEST(CommandRouter, EnabledByHandlerPresenceWithoutUpdateHandler) {
  struct Case {
    bool viewHandles, appHandles, expectEnabled;
  };
  for (const Case& k : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    Chain c;
    if (k.viewHandles) c.view.OnCommand(7, [] {});
    if (k.appHandles) c.app.OnCommand(7, [] {});
    CommandRouter r;
    r.SetChain([&] { return c.Get(); });
    // With no update handler, the state follows from whether some target in the chain handles the
    // command.
    EXPECT_EQ(r.Update(7).enabled, k.expectEnabled) << k.viewHandles << k.appHandles;
  }
}

TEST(CommandRouter, FirstUpdateHandlerDecidesEnableCheckAndText) {
  Chain c;
  bool docState = false;
  // The document has no command handler for 5, yet its update handler decides. The one in main
  // must not run as well, or the text would become "main".
  c.doc.OnUpdate(5, [&](CmdUI& ui) {
    ui.Enable(docState);
    ui.SetCheck(!docState);
    ui.SetText("&Annule");
  });
  c.main.OnUpdate(5, [](CmdUI& ui) { ui.SetText("main"); });
  c.main.OnCommand(5, [] {});
  CommandRouter r;
  r.SetChain([&] { return c.Get(); });

  CmdUI ui = r.Update(5);
  EXPECT_FALSE(ui.enabled);
  EXPECT_TRUE(ui.checked);
  ASSERT_TRUE(ui.text.has_value());
  EXPECT_EQ(*ui.text, "&Annule");
  docState = true;
  ui = r.Update(5);
  EXPECT_TRUE(ui.enabled);
  EXPECT_FALSE(ui.checked);

  c.hasDoc = false;
  ui = r.Update(5);
  EXPECT_EQ(*ui.text, "main");
}

TEST(CommandRouter, RangesHandOverTheCommandId) {
  Chain c;
  std::vector<unsigned> got;
  c.app.OnCommandRange(57616, 57631, [&](CommandId id) { got.push_back(id); });
  c.app.OnUpdateRange(57616, 57631, [](CmdUI& ui) { ui.Enable(ui.id % 2 == 0); });
  CommandRouter r;
  r.SetChain([&] { return c.Get(); });
  // Both ends of the range belong to it; the ids just outside, 57615 and 57632, find no handler.
  EXPECT_TRUE(r.Execute(57616));
  EXPECT_TRUE(r.Execute(57631));
  EXPECT_FALSE(r.Execute(57632));
  EXPECT_FALSE(r.Execute(57615));
  EXPECT_EQ(got, (std::vector<unsigned>{57616, 57631}));
  EXPECT_TRUE(r.Update(57620).enabled);
  EXPECT_FALSE(r.Update(57621).enabled);
}

TEST(CommandRouter, HandlerMayReplaceItsOwnRegistration) {
  CommandTarget t;
  int calls = 0;
  t.OnCommand(1, [&] {
    ++calls;
    // The handler is replaced while it is still running. The first call adds 1 and the second runs
    // only the replacement, which adds 10, hence 11.
    t.OnCommand(1, [&] { calls += 10; });
  });
  CommandRouter r;
  r.SetChain([&] { return std::vector<CommandTarget*>{&t}; });
  r.Execute(1);
  r.Execute(1);
  EXPECT_EQ(calls, 11);
}

TEST(CommandRouter, NoChainHandlesNothing) {
  CommandRouter r;
  // SetChain was never called, so the router must cope without a chain function: nothing is
  // executed and the command shows as disabled.
  EXPECT_FALSE(r.Execute(1));
  EXPECT_FALSE(r.Update(1).enabled);
}

}  // namespace command_router_test
