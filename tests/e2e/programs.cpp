#include "programs.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::vector<program> read_programs()
{
	std::vector<program> all;
	std::ifstream in(PROGRAMS);
	if (!in) {
		std::cerr << "can't read " << PROGRAMS << '\n';
		std::abort();
	}
	for (std::string line; std::getline(in, line);) {
		if (line.empty() || line[0] == '#')
			continue;
		std::vector<std::string> f;
		std::istringstream fields(line);
		for (std::string field; std::getline(fields, field, '\t');)
			f.push_back(field);
		// getline drops an empty last field.
		f.resize(11);
		program p;
		p.name = f[0];
		p.system = f[1];
		p.bits = std::atoi(f[2].c_str());
		p.linking = f[3];
		p.waits = f[4];
		p.runner = f[5];
		p.root = f[6];
		p.path = f[7];
		p.missing = f[8];
		p.slow_start = f[9] == "yes";
		p.launcher = f[10];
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
