// Loadwell: the import wizard.
int main() { return 0; }
