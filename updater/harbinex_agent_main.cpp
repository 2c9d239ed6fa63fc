// HarbinexAgent: checks for product updates, downloads and launches the installer.
int main(int, char**)
{
    return 0;
}
