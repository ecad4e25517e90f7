// Building, pruning and laying out the trees, the report lists and the chart
// text, on real family files.
#include "charts_fixture.h"
#include "form/form.h"

using namespace kinfolio;

using TreeTest = ChartsTest;

static std::string n(int number) {
    return std::to_string(number);
}

TEST_F(TreeTest, AncestorTreeStopsAtThreeGenerationsKeepingTheCountBeyond) {
    int s = person("Smith,Sam");
    int f = person("Smith,Frank"), m = person("Jones,Mary");
    int ff = person("Smith,Fred"), fm = person("Brown,Fay");
    int fff = person("Smith,Felix"), ffff = person("Smith,Old");
    parent_of(s, f);
    parent_of(s, m);
    parent_of(f, ff);
    parent_of(f, fm);
    parent_of(ff, fff);
    parent_of(fff, ffff);
    ASSERT_EQ(build(s, CHART_PARENTS, 3), 0);
    // Felix stands at the last generation: his one parent is counted, not built.
    EXPECT_EQ(shape(&tree().root), n(s) + "(2)[" + n(f) + "(2)[" + n(ff) + "(1)[" + n(fff) + "(1)] " + n(fm) +
                                      "(0)] " + n(m) + "(0)]");
    EXPECT_EQ(std::string(tree().root.first_linked->summary.name), "Smith,Frank");
    EXPECT_EQ(tree().root.first_linked->child_side, &tree().root);
    EXPECT_EQ(chart_node_count(tree()), 5);
    EXPECT_EQ(tree().lowest_generation_left, 0);
}

TEST_F(TreeTest, SubjectWithoutParentsHasNoFirstLinkedNode) {
    int s = person("Alone,Amy");
    int c = person("Alone,Child");
    parent_of(c, s);
    ASSERT_EQ(build(s, CHART_PARENTS, 3), 0);
    EXPECT_EQ(tree().root.first_linked, nullptr);
    EXPECT_EQ(chart_node_count(tree()), 0);
    EXPECT_EQ(tree().lowest_generation_left, 3) << "no branch went beyond the subject";
}

TEST_F(TreeTest, PersonReachedTwiceLosesTheGenerationsBeyondAtBothPlaces) {
    // Half-siblings married: both of the subject's parents have father P,
    // whose own father G is then left out at both places.
    int c = person("Child,Cal");
    int h = person("Half,Hal"), w = person("Half,Wanda");
    int p = person("Half,Pete"), g = person("Half,Gus");
    parent_of(c, h);
    parent_of(c, w);
    parent_of(h, p);
    parent_of(w, p);
    parent_of(p, g);
    ASSERT_EQ(build(c, CHART_PARENTS, 3), 0);
    EXPECT_EQ(shape(&tree().root),
              n(c) + "(2)[" + n(h) + "(1)[" + n(p) + "(1)] " + n(w) + "(1)[" + n(p) + "(1)]]");
}

TEST_F(TreeTest, OccurrenceInsideAnEarlierRemovedSubTreeNoLongerCounts) {
    // X is met twice, so the Y below its first place goes; the Y met later
    // is then met once and keeps its parent Z.
    int s = person("Subject,S");
    int p1 = person("One,P"), p2 = person("Two,P");
    int x = person("Ex,X"), y = person("Why,Y"), q = person("Que,Q"), z = person("Zed,Z");
    parent_of(s, p1);
    parent_of(s, p2);
    parent_of(p1, x);
    parent_of(x, y);
    parent_of(p2, y);
    parent_of(p2, q);
    parent_of(y, z);
    parent_of(q, x);
    ASSERT_EQ(build(s, CHART_PARENTS, 3), 0);
    EXPECT_EQ(shape(&tree().root), n(s) + "(2)[" + n(p1) + "(1)[" + n(x) + "(1)] " + n(p2) + "(2)[" + n(y) +
                                      "(1)[" + n(z) + "(0)] " + n(q) + "(1)[" + n(x) + "(1)]]]");
}

TEST_F(TreeTest, BloodlineLeavesOutAdoptedAndStepChildrenAndTheirCount) {
    int p = person("Parent,Pat");
    int born = person("Parent,Born"), adopted = person("Parent,Adopted"), step = person("Parent,Step");
    parent_of(born, p, 0);
    parent_of(adopted, p, 1);
    parent_of(step, p, 2);
    ASSERT_EQ(build(p, CHART_CHILDREN, 4, true), 0);
    EXPECT_EQ(shape(&tree().root), n(p) + "(1)[" + n(born) + "(0)]");
    ASSERT_EQ(build(p, CHART_CHILDREN, 4, false), 0);
    EXPECT_EQ(shape(&tree().root), n(p) + "(3)[" + n(born) + "(0) " + n(adopted) + "(0) " + n(step) + "(0)]");
}

TEST_F(TreeTest, LoopOfParentLinksEndsAtTheGenerationLimit) {
    // A damaged family: A and B are each other's parent, and C its own.
    int a = person("Loop,A"), b = person("Loop,B"), c = person("Loop,C");
    parent_of(a, b);
    parent_of(b, a);
    parent_of(c, c);
    ASSERT_EQ(build(a, CHART_PARENTS, 3), 0);
    // The subject met again as its own grandparent is shown without more.
    EXPECT_EQ(shape(&tree().root), n(a) + "(1)[" + n(b) + "(1)[" + n(a) + "(1)]]");
    ASSERT_EQ(build(c, CHART_CHILDREN, 4), 0);
    EXPECT_EQ(shape(&tree().root), n(c) + "(1)[" + n(c) + "(1)]");
}

TEST_F(TreeTest, LinkToAMissingOrEmptyCardFailsTheBuild) {
    int s = person("Broken,Sue");
    int f = person("Broken,Fred");
    parent_of(s, f);
    raw_link(f, PARENTS, session().family.highest_number + 7);
    EXPECT_EQ(build(s, CHART_PARENTS, 3), -1);
    EXPECT_EQ(build(f, CHART_PARENTS, 3), -1);
    int d = person("Broken,Dan");
    raw_link(d, CHILDREN, 0);
    EXPECT_EQ(build(d, CHART_CHILDREN, 4), -1);
    // Every node made stays reachable for freeing; nothing is left pinned.
    free_chart_tree(tree());
    EXPECT_EQ(chart_node_count(tree()), 0);
    for (int i = 0; i < session().family.desk_count; i++)
        EXPECT_EQ(session().family.desk[i]->pin_count, 0) << "desk slot " << i;
}

TEST_F(TreeTest, VeryWideDamagedFamilyIsCutAtTheNodeLimit) {
    // 255 child links to one card, whose card has 255 child links to another:
    // far more places than a tree may hold.
    int a = person("Wide,A"), b = person("Wide,B"), c = person("Wide,C");
    for (int i = 0; i < 255; i++) {
        raw_link(a, CHILDREN, b);
        raw_link(b, CHILDREN, c);
    }
    ASSERT_EQ(build(a, CHART_CHILDREN, 4), 0);
    EXPECT_TRUE(tree().cut);
    EXPECT_EQ(chart_node_count(tree()), CHART_NODE_LIMIT);
    for (int i = 0; i < session().family.desk_count; i++) EXPECT_EQ(session().family.desk[i]->pin_count, 0);
}

TEST_F(TreeTest, ShortMemoryFailsTheBuildAndHoldsNothing) {
    int s = person("Mem,Sam");
    int prev = s;
    for (int i = 0; i < 3; i++) {
        int p = person("Mem,Parent" + std::to_string(i));
        parent_of(prev, p);
        prev = p;
    }
    mem_set_budget(0);
    // The allocator tells the user (a key) and the build fails.
    EXPECT_EQ(build(s, CHART_PARENTS, 3, false, std::vector<int>(10, KEY_ENTER)), -1);
    free_chart_tree(tree());
    EXPECT_EQ(chart_node_count(tree()), 0);
    for (int i = 0; i < session().family.desk_count; i++) EXPECT_EQ(session().family.desk[i]->pin_count, 0);
}

// The layout of hand-made nodes (print heights), where the rows are known.
TEST(AncestorLayoutTest, ChildStandsMidwayBetweenItsFirstAndLastParent) {
    struct Case {
        int box, stub;
        std::vector<int> parent_links; // link count of each leaf parent
        std::vector<int> rows;         // expected parent rows
        int child_row;                 // expected row of the child (row mark - 1)
        int lines;
    };
    const Case cases[] = {
        {9, 4, {0, 0}, {0, 9}, 5, 18}, // parents in rows 0 and 9 place the child at row 5
        {2, 2, {0, 0}, {0, 2}, 1, 4},
        {2, 2, {0}, {0}, 0, 2},               // one parent: the child on the parent's underline row
        {9, 4, {1, 0, 0}, {0, 4, 13}, 7, 22}, // a stub takes 4 lines
    };
    for (const Case& c : cases) {
        session().chart.box_height = c.box;
        session().chart.stub_height = c.stub;
        session().chart.subject = 0;
        ChartNode root = {};
        std::vector<ChartNode> parents(c.parent_links.size());
        for (size_t i = 0; i < parents.size(); i++) {
            parents[i] = {};
            parents[i].summary.number = uint16_t(10 + i);
            parents[i].link_count = uint8_t(c.parent_links[i]);
            parents[i].child_side = &root;
            if (i + 1 < parents.size()) parents[i].next_sibling = &parents[i + 1];
        }
        root.first_linked = &parents[0];
        EXPECT_EQ(layout_ancestors(session(), print_generation_columns(), &root), c.lines)
            << "box " << c.box;
        for (size_t i = 0; i < parents.size(); i++) {
            EXPECT_EQ(parents[i].row, c.rows[i]) << "parent " << i;
            EXPECT_EQ(parents[i].column, 2);
        }
        EXPECT_EQ(root.row_mark - 1, c.child_row);
    }
}

TEST_F(TreeTest, ReportListsGrowFindAndDoNothingWithoutStorage) {
    ChartList list = {nullptr, 0, 0};
    EXPECT_EQ(chart_list_add(session(), &list, 5), 0) << "no storage outside a report";
    ASSERT_EQ(chart_list_clear(session(), &list), 1);
    EXPECT_EQ(list.capacity, CHART_LIST_STEP);
    for (int i = 1; i <= 120; i++) EXPECT_EQ(chart_list_add(session(), &list, i * 3), i);
    EXPECT_EQ(list.capacity, 150);
    EXPECT_EQ(chart_list_add(session(), &list, 30), 10) << "a number already there keeps its place";
    EXPECT_EQ(chart_list_find(&list, 360), 120);
    EXPECT_EQ(chart_list_find(&list, 7), 0);
    ASSERT_EQ(chart_list_clear(session(), &list), 1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(chart_list_find(&list, 3), 0);
    size_t before = mem_available();
    chart_list_free(&list);
    EXPECT_GT(mem_available(), before);
    EXPECT_EQ(chart_list_add(session(), &list, 5), 0);
}

TEST_F(TreeTest, ChartTextDropsWritesOutsideItsLines) {
    ChartText text;
    ASSERT_EQ(alloc_chart_lines(session(), 3, 10, &text), 1);
    EXPECT_EQ(text.lines[3], nullptr);
    chart_text_put(&text, 1, 7, "abcdef", 6);
    chart_text_put(&text, 3, 0, "xyz", 3);
    chart_text_put_char(&text, -1, 0, 'q');
    chart_text_put_char(&text, 0, -1, 'q');
    EXPECT_EQ(std::string(text.lines[0]), "          ");
    EXPECT_EQ(std::string(text.lines[1]), "       abc");
    EXPECT_EQ(std::string(text.lines[2]), "          ");
    free_chart_lines(&text);
    EXPECT_EQ(text.lines, nullptr);
    mem_set_budget(40);
    int made = -1;
    FlowResult r = run_flow([&] { made = alloc_chart_lines(session(), 10, 77, &text); }, {KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(made, 0);
    EXPECT_EQ(text.lines, nullptr);
}
