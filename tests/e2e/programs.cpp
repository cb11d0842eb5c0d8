/*
 * Reads the table of programs under test from the file PROGRAMS and answers the tests' questions
 * about it. The first call to programs_that parses the whole file and keeps the result for later
 * calls; each call then copies out the programs its predicate accepts. Columns are found by their
 * heading names, so their order in the file is free, but a table that can't be parsed ends the
 * process. command_of turns a chosen program into the argument list that starts it.
 */
#include "programs.h"

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>

namespace {

[[noreturn]] void give_up(const std::string &why)
{
	std::cerr << PROGRAMS << ": " << why << '\n';
	std::abort();
}

// A line's fields, split at its tabs; an empty last one too.
std::vector<std::string> fields_of(const std::string &line)
{
	std::vector<std::string> fields;
	for (std::string::size_type start = 0;;) {
		const std::string::size_type tab = line.find('\t', start);
		// Without a further tab, the count npos takes the rest of the line: "a", tab, tab, "b",
		// tab gives "a", "", "b" and "".
		fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
		if (tab == std::string::npos)
			return fields;
		start = tab + 1;
	}
}

// The file's lines, each fact read by the name its heading, "# NAME...",
// gives its column.
std::vector<program> read_programs()
{
	std::ifstream in(PROGRAMS);
	std::string heading;
	if (!std::getline(in, heading) || heading.rfind("# ", 0) != 0)
		give_up("can't be read, or has no heading");
	const std::vector<std::string> names = fields_of(heading.substr(2));
	std::vector<program> all;
	for (std::string line; std::getline(in, line);) {
		if (line.empty())
			continue;
		const std::vector<std::string> values = fields_of(line);
		// An empty fact must still keep its tab, or the counts differ and the process ends here.
		if (values.size() != names.size())
			give_up("not a value for each fact of the heading: " + line);
		std::map<std::string, std::string> facts;
		for (std::size_t i = 0; i < names.size(); ++i)
			facts[names[i]] = values[i];
		const auto fact = [&facts](const char *name) {
			const auto found = facts.find(name);
			if (found == facts.end())
				give_up(std::string("no fact ") + name + " in the heading");
			return found->second;
		};
		program p;
		p.name = fact("name");
		p.system = fact("system");
		// Text that is not a number gives 0, which matches neither 32 nor 64.
		p.bits = std::atoi(fact("bits").c_str());
		p.linking = fact("linking");
		p.waits = fact("waits");
		p.runner = fact("runner");
		p.root = fact("root");
		p.path = fact("path");
		p.missing = fact("missing");
		p.slow_start = fact("slow_start") == "yes";
		p.launcher = fact("launcher");
		all.push_back(p);
	}
	return all;
}

} // namespace

std::vector<program> programs_that(bool (*applies)(const program &))
{
	static const std::vector<program> all = read_programs();
	std::vector<program> chosen;
	for (const program &p : all)
		if (applies(p))
			chosen.push_back(p);
	return chosen;
}

std::vector<std::string> command_of(const program &p, const std::vector<std::string> &arguments)
{
	std::vector<std::string> argv;
	if (!p.runner.empty())
		argv.push_back(p.runner);
	// The runner's options must come before the path, since what follows the path goes to the
	// program itself.
	if (!p.root.empty())
		argv.insert(argv.end(), {"-L", p.root});
	argv.push_back(p.path);
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return argv;
}

void PrintTo(const program &p, std::ostream *out)
{
	*out << p.name;
}

bool linked_for_here(const program &p)
{
	return p.system == "linux" && p.runner.empty() && p.linking == "dynamic";
}

std::string name_of(const testing::TestParamInfo<program> &info)
{
	return info.param.name;
}
