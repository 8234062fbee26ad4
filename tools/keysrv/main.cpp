// kv2907keysrv: a simulated key server for tests and demonstrations, on 127.0.0.1 only.
//
//   kv2907keysrv [--config FILE] [--port N] [--journal FILE] [--delay-ms N]
//
// --port 0 (the default) picks a free port; the first line printed is "listening on 127.0.0.1:PORT".
// --delay-ms answers every request that much later. SIGINT or SIGTERM ends it.

#include "KeySvrService.h"
#include "SrvConfig.h"
#include "SvrCommService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <httplib.h>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

struct TOptions
{
    std::string config;
    std::string journal;
    int port = 0;
    int delayMs = 0;
};

const char* const kUsage = "usage: kv2907keysrv [--config FILE] [--port N] [--journal FILE] [--delay-ms N]\n";

[[noreturn]] void Usage(const std::string& why)
{
    std::cerr << "kv2907keysrv: " << why << "\n" << kUsage;
    std::exit(2);
}

TOptions ParseOptions(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (i + 1 >= argc)
            Usage(arg + " needs a value");
        const std::string value = argv[++i];
        try {
            if (arg == "--config")
                o.config = value;
            else if (arg == "--journal")
                o.journal = value;
            else if (arg == "--port")
                o.port = std::stoi(value);
            else if (arg == "--delay-ms")
                o.delayMs = std::stoi(value);
            else
                Usage("unknown option " + arg);
        } catch (const std::logic_error&) {
            Usage(arg + " needs a number");
        }
    }
    if (o.port < 0 || o.port > 65535 || o.delayMs < 0)
        Usage("value out of range");
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    const TOptions options = ParseOptions(argc, argv);

    // Signals are taken by one thread, which stops the server; every other thread blocks them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        TSrvConfig config = LoadSrvConfig(options.config);
        if (config.keyLength < 0 || config.keyLength > 255)
            throw std::runtime_error("keylength must be 0 to 255");
        TKeySvrService keySvr(config, options.journal);
        TSvrCommService svrComm(config);
        const auto delay = std::chrono::milliseconds(options.delayMs);

        httplib::Server server;
        server.set_payload_max_length(1024 * 1024);
        server.Get("/KeySvr", [&](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(delay);
            const auto q = req.target.find('?');
            res.set_content(keySvr.Handle(q == std::string::npos ? std::string() : req.target.substr(q + 1)),
                            "text/plain");
        });
        server.Post(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(delay);
            res.set_content(svrComm.Handle(req.body), "application/octet-stream");
        });

        int port = options.port;
        if (port == 0)
            port = server.bind_to_any_port("127.0.0.1");
        else if (!server.bind_to_port("127.0.0.1", port))
            port = -1;
        if (port < 0)
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options.port));
        std::printf("listening on 127.0.0.1:%d\n", port);
        std::fflush(stdout);

        std::thread stopper([&] {
            int sig = 0;
            sigwait(&signals, &sig);
            server.stop();
        });
        server.listen_after_bind();
        // The server also ends when listening fails; wake the stopper then.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kv2907keysrv: " << e.what() << "\n";
        return 1;
    }
}
