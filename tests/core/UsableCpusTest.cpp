// The CPUs a process may use are those of its affinity mask (taskset, a container's CPU set, a
// batch job's share), not all the machine has.
#include "core/UsableCpus.h"

#include <gtest/gtest.h>

#include <thread>

#include <sched.h>

TEST(UsableCpus, FollowTheAffinityMask)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    EXPECT_EQ(usableCpus(), static_cast<unsigned int>(CPU_COUNT(&mine)));
    int first = 0;
    while (!CPU_ISSET(first, &mine))
        ++first;
    // The mask is a thread's own: narrowed on a thread of the test's, the rest keeps its CPUs.
    unsigned int narrowed = 0;
    std::thread one([&] {
        cpu_set_t single;
        CPU_ZERO(&single);
        CPU_SET(first, &single);
        if (sched_setaffinity(0, sizeof single, &single) == 0)
            narrowed = usableCpus();
    });
    one.join();
    EXPECT_EQ(narrowed, 1u);
}
