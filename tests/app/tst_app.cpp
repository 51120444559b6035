// An empty main: the program builds, runs no tests, and exits with status 0.
int main(){}
