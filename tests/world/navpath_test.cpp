/*
 * Checks path planning over directed, weighted graphs, first against a separate implementation and
 * then on small graphs with known answers. Random graphs are built in memory and written as text
 * at the same time; a Python script solves the text, and its costs are compared node by node with
 * those computed here. Each path found is also walked link by link to see that its costs add up to
 * the reported total. The remaining tests cover paths longer than the caller's array, and the
 * answers for equal, unreachable and out-of-range nodes.
 */
#include "world/navpath.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

// A graph built in memory the way the reader leaves one.
struct TestGraph {
    std::vector<NavNode> nodes;
    std::vector<std::vector<NavLink>> links;
    NavGraph graph{};

    explicit TestGraph(u32 n) : nodes(n), links(n) {}
    // Links run one way. A second link between the same two nodes is kept beside the first, not
    // merged with it.
    void link(u32 from, u32 to, u16 cost) { links[from].push_back({cost, (u16)to}); }
    // Rebuilds the nodes on each call, since adding a link can move the vectors they point into.
    // Call it after the last link is added, and keep this object alive and in place while the
    // graph is in use.
    const NavGraph *get()
    {
        for (size_t i = 0; i < nodes.size(); i++) {
            nodes[i] = NavNode{};
            nodes[i].link_count = (u8)links[i].size();
            nodes[i].links = links[i].data();
        }
        graph.nodes = nodes.data();
        graph.node_count = (u32)nodes.size();
        return &graph;
    }
};

// Debian's networkx, an implementation written apart from ours, gives every
// node's cheapest cost from node 0 on a few hundred random graphs.
TEST(NavPath, CostsAgreeWithAnIndependentDijkstra)
{
    // The fixed seed yields the same graphs on each run, so a graph number in a failure message
    // can be found again.
    std::mt19937 rng(2026);
    std::vector<TestGraph> graphs;
    std::ostringstream text;
    const int count = 300;
    for (int g = 0; g < count; g++) {
        u32 n = 1 + rng() % 60;
        graphs.emplace_back(n);
        TestGraph &t = graphs.back();
        // From none to three links per node, so sparse graphs leave some nodes unreachable and
        // those answers get tested too.
        u32 links = rng() % (n * 3 + 1);
        text << "graph " << n << "\n";
        for (u32 k = 0; k < links; k++) {
            u32 a = rng() % n, b = rng() % n;
            // link_count is a u8, so a 256th link would wrap it to 0. The skip comes before the
            // text is written, which keeps both descriptions of the graph equal.
            if (t.links[a].size() >= 255) continue;
            // Some graphs with costs near the top of 16 bits, so that sums
            // pass what 16 bits hold.
            u16 cost = (u16)(g % 3 == 0 ? 60000 + rng() % 5536 : rng() % 1000);
            t.link(a, b, cost);
            text << a << " " << b << " " << cost << "\n";
        }
    }
    TempDir dir;
    write_file(dir.file("graphs.txt"), text.str());
    // Prints a line per graph, with -1 for nodes that cannot be reached. A DiGraph holds one edge
    // per pair of nodes, so of parallel links the script keeps the cheapest. A graph is solved
    // when the next header arrives, and the last one after the loop.
    const char *script =
        "import sys, networkx as nx\n"
        "out = []\n"
        "def flush(g):\n"
        "    d = nx.single_source_dijkstra_path_length(g, 0)\n"
        "    out.append(' '.join(str(d.get(i, -1)) for i in range(g.number_of_nodes())))\n"
        "g = None\n"
        "for line in open(sys.argv[1]):\n"
        "    f = line.split()\n"
        "    if f[0] == 'graph':\n"
        "        if g is not None: flush(g)\n"
        "        g = nx.DiGraph(); g.add_nodes_from(range(int(f[1])))\n"
        "    else:\n"
        "        a, b, c = int(f[0]), int(f[1]), int(f[2])\n"
        "        if not g.has_edge(a, b) or g[a][b]['weight'] > c: g.add_edge(a, b, weight=c)\n"
        "flush(g)\n"
        "print('\\n'.join(out))\n";
    ProgramResult r = run_program("/usr/bin/python3", {"-c", script, dir.file("graphs.txt")}, {}, 120);
    ASSERT_EQ(r.exit_code, 0) << "python3-networkx is needed (scripts/deps.sh test): " << r.err;
    std::istringstream lines(r.out);
    NavPathBuffers buffers;
    int reachable_far = 0;
    for (int g = 0; g < count; g++) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << g;
        std::istringstream values(line);
        const NavGraph *graph = graphs[g].get();
        ASSERT_TRUE(nav_path_costs(&buffers, graph, 0, -1));
        // Copied because the path searches below work in the same buffers and may overwrite the
        // distances.
        std::vector<u64> ours = buffers.distance;
        for (u32 i = 0; i < graph->node_count; i++) {
            long long want;
            values >> want;
            u64 got = ours[i];
            ASSERT_EQ(want < 0 ? NAV_UNREACHED : (u64)want, got) << "graph " << g << " node " << i;
            // The path to each node is a chain of real links whose costs sum
            // to the same figure.
            u16 path[64];
            u32 length = 0;
            u64 cost = 0;
            // 64 places are enough: no graph has more than 60 nodes, so a path that repeats none
            // of them fits.
            bool found = nav_path_find(&buffers, graph, 0, i, path, 64, &length, &cost);
            ASSERT_EQ(found, want >= 0);
            // Node 0 is the start itself; its path is found but has length 0, so there are no ends
            // or links to check.
            if (!found || i == 0) continue;
            // One link costs at most 60000 + 5535 = 65535, so a larger total proves that a sum of
            // several links outgrew 16 bits.
            if (want > 65535) reachable_far++;
            EXPECT_EQ(cost, (u64)want);
            ASSERT_GE(length, 2u);
            EXPECT_EQ(path[0], 0);
            EXPECT_EQ(path[length - 1], i);
            u64 sum = 0;
            for (u32 k = 0; k + 1 < length; k++) {
                // Parallel links may join the same two nodes, and a cheapest path uses the
                // cheapest of them.
                u64 best = NAV_UNREACHED;
                for (const NavLink &l : graphs[g].links[path[k]])
                    if (l.target == path[k + 1] && l.cost < best) best = l.cost;
                ASSERT_NE(best, NAV_UNREACHED) << "no link " << path[k] << " -> " << path[k + 1];
                sum += best;
            }
            EXPECT_EQ(sum, (u64)want);
        }
    }
    EXPECT_GT(reachable_far, 0) << "some costs must pass 16 bits";
}

// The whole path has 40 nodes but the array holds 32, so nodes 0 to 31 come back and the call
// still succeeds. The second search, from 31 to 39, has 9 nodes counting both ends.
TEST(NavPath, LongPathsKeepTheNodesFromTheStart)
{
    TestGraph t(40);
    for (u32 i = 0; i + 1 < 40; i++) t.link(i, i + 1, 1);
    const NavGraph *g = t.get();
    NavPathBuffers b;
    u16 path[32];
    u32 length = 0;
    ASSERT_TRUE(nav_path_find(&b, g, 0, 39, path, 32, &length, nullptr));
    ASSERT_EQ(length, 32u);
    for (u32 k = 0; k < 32; k++) EXPECT_EQ(path[k], k);
    // Planning again from where it ends reaches the goal.
    ASSERT_TRUE(nav_path_find(&b, g, path[31], 39, path, 32, &length, nullptr));
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(path[8], 39);
}

TEST(NavPath, SameNodeUnreachableAndOutOfRange)
{
    TestGraph t(3);
    t.link(0, 1, 5);
    const NavGraph *g = t.get();
    NavPathBuffers b;
    u16 path[4];
    // Starts at a wrong value so that the 0 expected below must have been written by the call.
    u32 length = 9;
    EXPECT_TRUE(nav_path_find(&b, g, 1, 1, path, 4, &length, nullptr));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(nav_path_find(&b, g, 1, 0, path, 4, &length, nullptr)) << "links run one way";
    EXPECT_FALSE(nav_path_find(&b, g, 0, 2, path, 4, &length, nullptr));
    // The nodes are 0 to 2, so 3 is the first number out of range; it is tried as the goal here
    // and as the start below.
    EXPECT_FALSE(nav_path_find(&b, g, 0, 3, path, 4, &length, nullptr));
    EXPECT_FALSE(nav_path_costs(&b, g, 3, -1));
}
