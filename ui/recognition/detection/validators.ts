import { hasIbanShape } from "./normalise";

export { hasIbanShape };

export function digitsOf(text: string): string {
  return text.replace(/\D/g, "");
}

export function isDigitPlausible(text: string): boolean {
  const digits = digitsOf(text);
  if (digits.length < 7 || /^(\d)\1*$/.test(digits)) return false;
  const zeros = digits.replace(/[^0]/g, "").length;
  return zeros / digits.length < 0.85;
}

function luhnSum(digits: string): number {
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    let d = Number(digits[digits.length - 1 - i]);
    if (i % 2 === 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return sum;
}

export function passesLuhn(text: string): boolean {
  const digits = digitsOf(text);
  return digits.length >= 13 && digits.length <= 19 && isDigitPlausible(digits) && luhnSum(digits) % 10 === 0;
}

const weightedSum = (digits: string, weights: readonly number[]): number =>
  weights.reduce((sum, weight, i) => sum + weight * Number(digits[i]), 0);

export function isPesel(text: string): boolean {
  const digits = digitsOf(text);
  if (digits.length !== 11) return false;
  const check = (10 - (weightedSum(digits, [1, 3, 7, 9, 1, 3, 7, 9, 1, 3]) % 10)) % 10;
  const day = Number(digits.slice(4, 6));
  const month = Number(digits.slice(2, 4)) % 20;
  return check === Number(digits[10]) && day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

export function isNip(text: string): boolean {
  const digits = text.replace(/[\s-]/g, "");
  if (!/^\d{10}$/.test(digits)) return false;
  const check = weightedSum(digits, [6, 5, 7, 2, 3, 4, 5, 6, 7]) % 11;
  return check !== 10 && check === Number(digits[9]);
}

export function isFormattedNip(text: string): boolean {
  const value = text.trim();
  if (!/^\d{3}[- ]\d{3}[- ]\d{2}[- ]\d{2}$/.test(value)) return false;
  return isNip(value) || !/^(\d)\1*$/.test(digitsOf(value));
}

export function isPolishIdCard(text: string): boolean {
  const value = text.replace(/[\s-]/g, "").toUpperCase();
  if (!/^[A-Z]{3}\d{6}$/.test(value)) return false;
  const weights = [7, 3, 1, 9, 7, 3, 1, 7, 3];
  const sum = [...value].reduce((acc, c, i) => {
    const worth = c >= "A" ? c.charCodeAt(0) - 55 : Number(c);
    return acc + worth * (weights[i] ?? 0);
  }, 0);
  return sum % 10 === 0;
}

export function isPassportLike(text: string): boolean {
  if (isPolishIdCard(text)) return true;
  const value = text.replace(/[\s|_-]+/g, "").toUpperCase();
  return /^[A-Z]{2,3}\d{6,8}$/.test(value) && !/^(\d)\1*$/.test(digitsOf(value));
}

export function isPhonePlausible(text: string): boolean {
  const value = text.trim();
  const digits = digitsOf(value);
  if (digits.length < 7 || digits.length > 15 || !isDigitPlausible(digits)) return false;
  if (/^(?:\+|\(\+?\d)/.test(value)) return true;
  if (isPesel(value) || (value.match(/\d+/g) ?? []).some(isPesel)) return false;
  if (isFormattedNip(value) || (digits.length >= 13 && passesLuhn(value))) return false;
  if (/^\d{10,12}$/.test(value)) return true;
  return /[\s().-]/.test(value);
}

export function isCardPlausible(text: string): boolean {
  const digits = digitsOf(text);
  return passesLuhn(text) && !/^\d{11}(?!\d)/.test(text.trim()) && digits.length >= 13 && digits.length <= 19;
}
