#include "tests/oracle/unit_simulation.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <tuple>

namespace unit_simulation {

namespace {

enum class phase { future, ready, switching, running, io_queued, io, done };

struct process {
    phase ph = phase::future;
    std::size_t burst = 0;
    int left = 0; // of the burst under way
    int waited = 0;
    int io_waited = 0;
    int et = 0;
};

struct processor {
    int id = -1;
    int last = -1;
    bool switching = false;
    int switch_left = 0;
    int used = 0; // of the quantum
    int busy = 0;
    int switched = 0;
};

// A unit of time: who held what.
struct unit {
    int t;
    int id;
    int cpu; // -1: I/O
    char kind; // 'r', 's', 'i'
};

struct slice {
    int id, start, end, cpu;
    char kind;
};

class model {
public:
    model(std::span<const job> jobs, const rules& r) : jobs_(jobs), r_(r), procs_(jobs.size()), cpus_(r.cpus)
    {
        for (std::size_t i = 0; i < jobs.size(); ++i)
            procs_[i].left = jobs[i].bursts[0];
    }

    void run()
    {
        for (int t = 0; !all_done(); ++t) {
            instant(t);
            tick(t);
        }
    }

    std::string report() const;

private:
    bool all_done() const
    {
        return std::all_of(procs_.begin(), procs_.end(), [](const process& p) { return p.ph == phase::done; });
    }
    bool ranked() const { return r_.which != rules::policy::fcfs && r_.which != rules::policy::rr; }
    bool preemptive() const
    {
        return r_.which == rules::policy::srtf || (r_.which == rules::policy::priority && r_.preemptive);
    }
    int rank(int id) const { return r_.which == rules::policy::priority ? jobs_[id].pr : procs_[id].left; }

    void make_ready(int id, bool head)
    {
        procs_[id].ph = phase::ready;
        if (head)
            ready_.insert(ready_.begin(), id);
        else
            ready_.push_back(id);
    }
    // The one the policy takes, out of the ready list.
    int take()
    {
        std::size_t at = 0;
        if (ranked())
            for (std::size_t i = 1; i < ready_.size(); ++i)
                if (std::pair(rank(ready_[i]), ready_[i]) < std::pair(rank(ready_[at]), ready_[at]))
                    at = i;
        const int id = ready_[at];
        ready_.erase(ready_.begin() + static_cast<long>(at));
        return id;
    }

    void give(int c, int id, int t)
    {
        processor& p = cpus_[static_cast<std::size_t>(c)];
        p.id = id;
        p.used = 0;
        p.switching = r_.switch_cost > 0 && p.last >= 0 && p.last != id;
        p.switch_left = r_.switch_cost;
        p.last = id;
        procs_[id].ph = p.switching ? phase::switching : phase::running;
        (void)t;
    }

    void end_burst(int c, int t)
    {
        processor& p = cpus_[static_cast<std::size_t>(c)];
        process& q = procs_[p.id];
        const job& j = jobs_[p.id];
        if (q.burst + 1 == j.bursts.size()) {
            q.ph = phase::done;
            q.et = t;
        } else {
            q.burst += 1;
            q.left = j.bursts[q.burst];
            q.ph = r_.shared_device ? phase::io_queued : phase::io;
            if (r_.shared_device)
                device_queue_.push_back(p.id);
        }
        p.id = -1;
    }

    void expire_quanta()
    {
        if (r_.which != rules::policy::rr)
            return;
        for (processor& p : cpus_) {
            if (p.id < 0 || p.switching || p.used < r_.quantum)
                continue;
            p.used = 0;
            if (ready_.empty())
                continue;
            make_ready(p.id, false);
            p.id = -1;
        }
    }

    void instant(int t)
    {
        for (std::size_t c = 0; c < cpus_.size(); ++c) {
            processor& p = cpus_[c];
            if (p.id >= 0 && p.switching && p.switch_left == 0) {
                p.switching = false;
                p.used = 0;
                procs_[p.id].ph = phase::running;
            } else if (p.id >= 0 && !p.switching && procs_[p.id].left == 0) {
                end_burst(static_cast<int>(c), t);
            }
        }
        if (r_.preempted_first)
            expire_quanta();
        back_from_io();
        for (std::size_t id = 0; id < jobs_.size(); ++id)
            if (procs_[id].ph == phase::future && jobs_[id].at == t)
                make_ready(static_cast<int>(id), false);
        if (!r_.preempted_first)
            expire_quanta();
        for (std::size_t c = 0; c < cpus_.size(); ++c)
            if (cpus_[c].id < 0 && !ready_.empty())
                give(static_cast<int>(c), take(), t);
        if (preemptive())
            preempt(t);
    }

    void back_from_io()
    {
        std::vector<int> back;
        for (std::size_t id = 0; id < jobs_.size(); ++id) {
            process& q = procs_[id];
            if (q.ph == phase::io && q.left == 0) {
                q.burst += 1;
                q.left = jobs_[id].bursts[q.burst];
                back.push_back(static_cast<int>(id));
                if (device_user_ == static_cast<int>(id))
                    device_user_ = -1;
            }
        }
        if (device_user_ < 0 && !device_queue_.empty()) {
            device_user_ = device_queue_.front();
            device_queue_.pop_front();
            procs_[device_user_].ph = phase::io;
        }
        if (r_.back_at_head)
            std::reverse(back.begin(), back.end());
        for (const int id : back)
            make_ready(id, r_.back_at_head);
    }

    void preempt(int t)
    {
        for (;;) {
            if (ready_.empty())
                return;
            int best = ready_[0];
            for (const int id : ready_)
                if (std::pair(rank(id), id) < std::pair(rank(best), best))
                    best = id;
            int victim = -1;
            for (std::size_t c = 0; c < cpus_.size(); ++c) {
                const processor& p = cpus_[c];
                if (p.id >= 0 && !p.switching &&
                    (victim < 0 || rank(p.id) > rank(cpus_[static_cast<std::size_t>(victim)].id)))
                    victim = static_cast<int>(c);
            }
            if (victim < 0 || rank(best) >= rank(cpus_[static_cast<std::size_t>(victim)].id))
                return;
            processor& p = cpus_[static_cast<std::size_t>(victim)];
            make_ready(p.id, false);
            ready_.erase(std::find(ready_.begin(), ready_.end(), best));
            give(victim, best, t);
        }
    }

    // The unit from t to t + 1.
    void tick(int t)
    {
        for (std::size_t c = 0; c < cpus_.size(); ++c) {
            processor& p = cpus_[c];
            if (p.id < 0)
                continue;
            if (p.switching) {
                --p.switch_left;
                ++p.switched;
                units_.push_back({t, p.id, static_cast<int>(c), 's'});
            } else {
                --procs_[p.id].left;
                ++p.used;
                ++p.busy;
                units_.push_back({t, p.id, static_cast<int>(c), 'r'});
            }
        }
        for (std::size_t id = 0; id < procs_.size(); ++id) {
            process& q = procs_[id];
            if (q.ph == phase::ready || q.ph == phase::switching)
                ++q.waited;
            if (q.ph == phase::io_queued)
                ++q.io_waited;
            if (q.ph == phase::io) {
                --q.left;
                units_.push_back({t, static_cast<int>(id), -1, 'i'});
            }
        }
    }

    std::span<const job> jobs_;
    rules r_;
    std::vector<process> procs_;
    std::vector<processor> cpus_;
    std::vector<int> ready_;
    int device_user_ = -1;
    std::deque<int> device_queue_;
    std::vector<unit> units_;
};

std::string line(std::initializer_list<std::string> fields)
{
    std::string text;
    for (const std::string& f : fields)
        text += (text.empty() ? "" : "\t") + f;
    return text + "\n";
}

std::string n(long v)
{
    return std::to_string(v);
}

std::string model::report() const
{
    std::string out = "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n";
    long tat = 0, wt = 0, iow = 0;
    int makespan = 0;
    for (std::size_t id = 0; id < jobs_.size(); ++id) {
        const job& j = jobs_[id];
        const process& q = procs_[id];
        long cpu = 0, io = 0;
        for (std::size_t k = 0; k < j.bursts.size(); ++k)
            (k % 2 == 0 ? cpu : io) += j.bursts[k];
        out += line({n(static_cast<long>(id)), n(j.at), n(cpu), n(io), n(j.pr), n(q.et), n(q.et - j.at), n(q.waited),
                     n(q.io_waited)});
        tat += q.et - j.at;
        wt += q.waited;
        iow += q.io_waited;
        makespan = std::max(makespan, q.et);
    }
    char averages[200];
    const double count = static_cast<double>(jobs_.size());
    std::snprintf(averages, sizeof averages, "avg:\t\t\t\t\t\t%lg\t%lg\t%lg\n", static_cast<double>(tat) / count,
                  static_cast<double>(wt) / count, static_cast<double>(iow) / count);
    out += averages;
    // The units joined into slices: a unit goes on the slice of the same
    // holder, kind and process that ended where it starts.
    std::vector<slice> slices;
    for (const unit& u : units_) {
        auto open = std::find_if(slices.begin(), slices.end(), [&](const slice& s) {
            return s.end == u.t && s.id == u.id && s.cpu == u.cpu && s.kind == u.kind;
        });
        if (open != slices.end())
            open->end = u.t + 1;
        else
            slices.push_back({u.id, u.t, u.t + 1, u.cpu, u.kind});
    }
    std::sort(slices.begin(), slices.end(), [](const slice& a, const slice& b) {
        const auto key = [](const slice& s) {
            const bool io = s.kind == 'i';
            return std::tuple(s.end, s.start, io, io ? s.id : s.cpu);
        };
        return key(a) < key(b);
    });
    out += "slices:\nID\tSTART\tEND\tCPU\tKIND\n";
    for (const slice& s : slices)
        out += line({n(s.id), n(s.start), n(s.end), s.cpu < 0 ? "-" : n(s.cpu),
                     s.kind == 'r'       ? "run"
                         : s.kind == 's' ? "switch"
                                         : "io"});
    out += "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n";
    for (std::size_t c = 0; c < cpus_.size(); ++c)
        out += line({n(static_cast<long>(c)), n(cpus_[c].busy), n(cpus_[c].switched),
                     n(makespan - cpus_[c].busy - cpus_[c].switched)});
    return out;
}

} // namespace

std::vector<std::string> rules::arguments() const
{
    const char* names[] = {"fcfs", "sjf", "srtf", "rr", "priority"};
    std::vector<std::string> args = {"-a",          names[static_cast<int>(which)], "-j", "--cpus", n(cpus), "--switch",
                                     n(switch_cost)};
    if (which == policy::rr)
        args.insert(args.end(), {"-q", n(quantum)});
    if (preempted_first)
        args.push_back("--preempted-first");
    if (preemptive)
        args.push_back("-p");
    if (shared_device)
        args.push_back("--io-device=shared");
    if (back_at_head)
        args.push_back("--io-return=head");
    return args;
}

std::string job_list_text(std::span<const job> jobs)
{
    std::string text;
    for (const job& j : jobs) {
        text += "job " + n(j.at);
        for (std::size_t k = 0; k < j.bursts.size(); ++k)
            text += std::string(k % 2 == 0 ? " cpu " : " io ") + n(j.bursts[k]);
        if (j.pr != 0)
            text += " priority " + n(j.pr);
        text += "\n";
    }
    return text;
}

std::string report(std::span<const job> jobs, const rules& r)
{
    model m(jobs, r);
    m.run();
    return m.report();
}

} // namespace unit_simulation
