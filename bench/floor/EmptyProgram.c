// SPDX-License-Identifier: Apache-2.0
/* The least a program costs to start: the baseline of start-up comparisons. */
int main(void)
{
    return 0;
}
