/*
 * Follows a page's call through the bridge and the answers and events back. parseCall() turns the
 * message text into service, operation and arguments, OperationTable finds the bound method, and
 * the operation converts the JSON arguments and runs it. encodeReply() and encodeEventBatch()
 * cover the way back, as JSON text and as a script statement. Failures travel as Result errors
 * whose messages are compared here, so rewording one breaks a test.
 */
#include "webshell/bridge.h"

#include <gtest/gtest.h>

namespace {

using webshell::Error;
using webshell::Json;
using webshell::Result;

TEST(ParseCall, SplitsServiceAndOperationAtTheLastDot) {
    // The service name holds a dot itself, so splitting at the first one would give service
    // "virelant" and operation "App.Greet".
    auto call = webshell::parseCall(R"({"name":"virelant.App.Greet","args":["Ana"]})");
    ASSERT_TRUE(call.ok());
    EXPECT_EQ(call.value().service, "virelant.App");
    EXPECT_EQ(call.value().operation, "Greet");
    EXPECT_EQ(call.value().args, Json::array({"Ana"}));

    // Leaving out args means an empty array, so an operation without parameters can be called by
    // name alone.
    auto noArgs = webshell::parseCall(R"({"name":"virelant.App.Greet"})");
    ASSERT_TRUE(noArgs.ok());
    EXPECT_EQ(noArgs.value().args, Json::array());
}

TEST(ParseCall, RefusesMalformedMessages) {
    struct Case {
        const char* message;
        const char* error;
    };
    // A list is valid JSON but gets the same answer as text that does not parse, because a call
    // must be an object. "Greet" has no dot to split at, and "virelant.App." leaves an empty
    // operation after its last dot.
    const Case cases[] = {
        {"not json", "webshell: malformed call message"},
        {"[1,2]", "webshell: malformed call message"},
        {R"({"args":[]})", "webshell: call without an operation name"},
        {R"({"name":5})", "webshell: call without an operation name"},
        {R"({"name":"Greet"})", "webshell: invalid operation name \"Greet\""},
        {R"({"name":"virelant.App."})", "webshell: invalid operation name \"virelant.App.\""},
        {R"({"name":"a.b","args":{"x":1}})", "webshell: call arguments must be an array"},
    };
    for (const auto& c : cases) {
        auto call = webshell::parseCall(c.message);
        ASSERT_FALSE(call.ok()) << c.message;
        EXPECT_EQ(call.error().message(), c.error);
    }
}

TEST(EncodeReply, ValueOrErrorWithBadUtf8Replaced) {
    EXPECT_EQ(webshell::encodeReply(Result<Json>(Json("Hello \"Ana\""))), R"({"value":"Hello \"Ana\""})");
    EXPECT_EQ(webshell::encodeReply(Result<Json>(Error("download: url is required"))),
              R"({"error":"download: url is required"})");
    // A stray byte from a file name or a stream must not lose the answer.
    const auto encoded =
        webshell::encodeReply(Result<Json>(Json(std::string("a\xff"
                                                            "b"))));
    // The byte 0xFF cannot occur in UTF-8 and comes back as U+FFFD, the bytes EF BF BD. The
    // literal is split before b because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Json::parse(encoded)["value"],
              "a\xEF\xBF\xBD"
              "b");
}

TEST(EncodeEventBatch, KeepsOrderAndEscapesForScript) {
    // The second event carries what is awkward inside a script: a line break, a closing script tag
    // and the separator U+2028. The null pointer becomes JSON null.
    const std::vector<webshell::PageEvent> batch = {
        {"sse:status", "connected"},
        {"sse:ping", "line 1\n</script>\u2028"},
        {"window:maximise", nullptr},
    };
    const std::string script = webshell::encodeEventBatch(batch);
    const std::string prefix = "window.__webshellDeliver&&window.__webshellDeliver(";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It has to hold before the substr below cuts the prefix off.
    ASSERT_EQ(script.rfind(prefix, 0), 0U);
    ASSERT_EQ(script.back(), ')');
    EXPECT_EQ(script.find('\n'), std::string::npos);  // one statement, no raw line breaks
    // Removes the prefix and the closing parenthesis, hence the extra 1. What is left must parse
    // as a list of [name, data] pairs, which shows that the escaping did not change the data.
    const Json payload = Json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
    EXPECT_EQ(payload, Json::parse(R"([["sse:status","connected"],["sse:ping","line 1\n</script>\u2028"],
                                      ["window:maximise",null]])"));
}

// A service whose methods cover the shapes bind() has to handle: a string reference, two integers,
// a Result that can fail, and no return value.
struct Greeter final : webshell::Service {
    [[nodiscard]] std::string serviceName() const override { return "test.Greeter"; }
    std::map<std::string, webshell::Operation> operations() override {
        // The operations work on this very object, so it has to outlive every table it is added
        // to.
        return {{"Greet", webshell::bind(this, &Greeter::greet)},
                {"Add", webshell::bind(this, &Greeter::add)},
                {"Fail", webshell::bind(this, &Greeter::fail)},
                {"Touch", webshell::bind(this, &Greeter::touch)}};
    }
    std::string greet(const std::string& name) { return "Hello " + name; }
    int add(int a, int b) { return a + b; }
    Result<std::string> fail(bool shouldFail) {
        if (shouldFail) {
            return Error("test: failed");
        }
        return std::string("fine");
    }
    void touch() { ++touched; }
    // Touch answers with null, so this counter is the only proof that the method ran.
    int touched = 0;
};

TEST(OperationTable, DispatchesBoundMethodsWithConvertedArguments) {
    // Declared before the table so that it is destroyed after it.
    Greeter greeter;
    webshell::OperationTable table;
    table.add(greeter);

    // Takes a message through the same steps as a real call: parse, look up, run. The first error
    // is returned unchanged, so one table of cases can check failures from all three stages.
    auto run = [&](const char* message) -> Result<Json> {
        auto call = webshell::parseCall(message);
        if (!call.ok()) {
            return call.error();
        }
        auto op = table.find(call.value());
        if (!op.ok()) {
            return op.error();
        }
        return op.value()(call.value().args);
    };

    struct Case {
        const char* message;
        Json value;  // expected when error is empty
        const char* error;
    };
    // Arguments are counted from 1 in errors: in [1,"x"] the text is argument 2. An unknown
    // operation and an unknown service give different messages.
    const Case cases[] = {
        {R"({"name":"test.Greeter.Greet","args":["Ana"]})", "Hello Ana", ""},
        {R"({"name":"test.Greeter.Add","args":[2,3]})", 5, ""},
        {R"({"name":"test.Greeter.Fail","args":[false]})", "fine", ""},
        {R"({"name":"test.Greeter.Touch","args":[]})", nullptr, ""},
        {R"({"name":"test.Greeter.Fail","args":[true]})", nullptr, "test: failed"},
        {R"({"name":"test.Greeter.Greet","args":[]})", nullptr, "webshell: expected 1 argument(s), got 0"},
        {R"({"name":"test.Greeter.Add","args":[1,"x"]})", nullptr, "webshell: argument 2 is invalid"},
        {R"({"name":"test.Greeter.Nope","args":[]})", nullptr,
         R"(webshell: unknown operation "Nope" of service "test.Greeter")"},
        {R"({"name":"test.Other.Greet","args":[]})", nullptr, "webshell: unknown service \"test.Other\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto result = run(c.message);
        // An empty error text marks a row that must succeed, so a null value in a failing row is
        // never compared.
        if (std::string(c.error).empty()) {
            ASSERT_TRUE(result.ok()) << result.error().message();
            EXPECT_EQ(result.value(), c.value);
        } else {
            ASSERT_FALSE(result.ok());
            // Compares only the start of the message, which leaves room for detail after it.
            EXPECT_EQ(result.error().message().rfind(c.error, 0), 0U) << result.error().message();
        }
    }
    // Exactly one row calls Touch, so a second run of an operation would show up here.
    EXPECT_EQ(greeter.touched, 1);
}

}  // namespace
