// Loading plug-ins: failed loads, no loader, names with an extension or a full path.
#include "control_fixture.h"

namespace {

using core_components_test::ControlTest;

// Checks how a plug-in name and directory lead to a component, and what remains when they do not.
// Most loads go through the application's request, which passes the work to the loader in role 2
// and then configures and registers the result in role 1. The last test calls the loader directly
// to separate its share from that of the request.
class CoreLoader : public ControlTest {};

// One failing load; what only labels the assertion messages.
struct LoadFailure {
    const char* what;
    const char* name;
    const char* directory;
    int expected;
};

TEST_F(CoreLoader, FailedLoadLeavesHandleAndRoleAlone) {
    registerBoth();
    // The code tells how far loading got: -6 when the library or its generateComponent cannot be
    // found, -1 when generateComponent ran but returned null.
    const LoadFailure cases[] = {
        {"missing library", "CoreAbsent", CORE_PLUGIN_DIR, -6},
        {"missing directory", "CoreProbe", CORE_PLUGIN_DIR "/absent", -6},
        {"library without generateComponent", "CoreNoEntry", CORE_PLUGIN_DIR, -6},
        {"no component made", "CoreNullComponent", CORE_PLUGIN_DIR, -1},
        {"empty name", "", CORE_PLUGIN_DIR, -6},
    };
    for (const LoadFailure& c : cases) {
        // Never dereferenced. Being neither null nor a real performer, it reveals any write to the
        // handle, even one that merely clears it.
        auto* sentinel = reinterpret_cast<Performer*>(0x10);
        Performer* handle = sentinel;
        EXPECT_EQ(load(c.name, &handle, nullptr, 0, c.directory), c.expected) << c.what;
        EXPECT_EQ(handle, sentinel) << c.what;
        EXPECT_EQ(getNumberOfPerformers(control, 1), 0) << c.what;
    }
}

TEST_F(CoreLoader, NoLoaderRegistered) {
    ASSERT_EQ(registerPerformer(control, 0, application), 0);
    Performer* handle = nullptr;
    // The application can send the request, but with role 2 empty it fails with the same -6 as a
    // missing library.
    EXPECT_EQ(load("CoreProbe", &handle), -6);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(CoreLoader, NameWithExtensionAndFullPath) {
    registerBoth();
    Performer* first = nullptr;
    Performer* second = nullptr;
    // The extension is optional: this finds the same library as the bare name. The next load puts
    // the path into the name and passes a null directory.
    EXPECT_EQ(load("CoreProbe.so", &first), 0);
    EXPECT_EQ(load(CORE_PLUGIN_DIR "/CoreProbe", &second, nullptr, 0, nullptr), 0);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(getNumberOfPerformers(control, 1), 2);
}

TEST_F(CoreLoader, LoaderPerformer) {
    EXPECT_STREQ(loader->name, "ComponentUtilities");
    EXPECT_EQ(loader->context, 0);
    auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(loader->data);
    EXPECT_EQ(data->application, nullptr);
    EXPECT_EQ(data->component, nullptr);
    ASSERT_NE(data->loader, nullptr);
    Performer* handle = nullptr;
    // The loader alone makes the component but does not register or configure it.
    EXPECT_EQ(data->loader->load(loader, "CoreProbe", CORE_PLUGIN_DIR, &handle), 0);
    ASSERT_NE(handle, nullptr);
    // The fixture's load was bypassed, so the component must be recorded by hand for TearDown to
    // destroy it.
    loaded.push_back(handle);
    EXPECT_EQ(handle->instance, control);
    EXPECT_EQ(getNumberOfPerformers(control, 1), 0);
}

} // namespace
