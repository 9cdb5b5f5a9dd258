// Answers of the program for the example card (two slots, the second one
// flagged), one weighing's evaluation and its patient screen: the section's
// tests answer the page's commands with them.
import type { Avaliacao, Cartao, RespostaDaTela } from "./types";

export const CARTAO_DE_EXEMPLO: Cartao = {
  "location": {
    "dataDir": "/media/clinica/sdb/TANITA/GRAPHV1/DATA",
    "label": "sdb"
  },
  "measurements": [
    {
      "id": 0,
      "slot": 1,
      "measuredAt": "2024-03-15T14:05:09",
      "sex": "female",
      "ageYears": 45.0,
      "heightCm": 165.5,
      "weightKg": 80.0,
      "bmi": 29.2,
      "activityLevel": 2,
      "bodyFatPercent": 38.1,
      "armRightFatPercent": 35.2,
      "armLeftFatPercent": 36.0,
      "legRightFatPercent": 41.3,
      "legLeftFatPercent": 41.0,
      "trunkFatPercent": 36.5,
      "muscleKg": 46.8,
      "armRightMuscleKg": 2.4,
      "armLeftMuscleKg": 2.3,
      "legRightMuscleKg": 7.6,
      "legLeftMuscleKg": 7.5,
      "trunkMuscleKg": 27.0,
      "boneKg": 2.5,
      "visceralFatRating": 8.0,
      "dailyEnergyKcal": 1650.0,
      "metabolicAgeYears": 52.0,
      "bodyWaterPercent": 45.1,
      "model": "SC-330"
    },
    {
      "id": 1,
      "slot": 1,
      "measuredAt": "2025-03-20T09:30:00",
      "sex": "female",
      "ageYears": 46.0,
      "heightCm": 165.0,
      "weightKg": 78.4,
      "bmi": 28.8,
      "activityLevel": 2,
      "bodyFatPercent": 37.0,
      "armRightFatPercent": 34.1,
      "armLeftFatPercent": 34.9,
      "legRightFatPercent": 40.2,
      "legLeftFatPercent": 40.0,
      "trunkFatPercent": 35.1,
      "muscleKg": 46.5,
      "armRightMuscleKg": 2.4,
      "armLeftMuscleKg": 2.3,
      "legRightMuscleKg": 7.5,
      "legLeftMuscleKg": 7.5,
      "trunkMuscleKg": 26.8,
      "boneKg": 2.5,
      "visceralFatRating": null,
      "dailyEnergyKcal": 1630.0,
      "metabolicAgeYears": 51.0,
      "bodyWaterPercent": 45.9,
      "model": "SC-330"
    },
    {
      "id": 2,
      "slot": 3,
      "measuredAt": "2024-01-10T08:15:00",
      "sex": "female",
      "ageYears": 30.0,
      "heightCm": 158.0,
      "weightKg": 61.2,
      "bmi": 24.5,
      "activityLevel": 1,
      "bodyFatPercent": 31.0,
      "armRightFatPercent": null,
      "armLeftFatPercent": null,
      "legRightFatPercent": null,
      "legLeftFatPercent": null,
      "trunkFatPercent": null,
      "muscleKg": null,
      "armRightMuscleKg": null,
      "armLeftMuscleKg": null,
      "legRightMuscleKg": null,
      "legLeftMuscleKg": null,
      "trunkMuscleKg": null,
      "boneKg": null,
      "visceralFatRating": null,
      "dailyEnergyKcal": null,
      "metabolicAgeYears": null,
      "bodyWaterPercent": null,
      "model": "SC-330"
    },
    {
      "id": 3,
      "slot": 3,
      "measuredAt": "2025-01-10T00:00:00",
      "sex": "male",
      "ageYears": 29.0,
      "heightCm": 172.0,
      "weightKg": 84.6,
      "bmi": 28.6,
      "activityLevel": 3,
      "bodyFatPercent": 22.4,
      "armRightFatPercent": null,
      "armLeftFatPercent": null,
      "legRightFatPercent": null,
      "legLeftFatPercent": null,
      "trunkFatPercent": null,
      "muscleKg": null,
      "armRightMuscleKg": null,
      "armLeftMuscleKg": null,
      "legRightMuscleKg": null,
      "legLeftMuscleKg": null,
      "trunkMuscleKg": null,
      "boneKg": null,
      "visceralFatRating": null,
      "dailyEnergyKcal": null,
      "metabolicAgeYears": null,
      "bodyWaterPercent": null,
      "model": null
    }
  ],
  "errors": [
    {
      "slot": 1,
      "line": 4,
      "reason": "sem peso (Wk)"
    }
  ],
  "checks": [
    {
      "slot": 3,
      "suspicion": "sexDiffers",
      "detail": "o cadastro do slot muda de sexo entre as pesagens",
      "ids": [
        2,
        3
      ]
    },
    {
      "slot": 3,
      "suspicion": "heightDiffers",
      "detail": "altura de 172,0 cm contra 158,0 cm da primeira pesagem",
      "ids": [
        2,
        3
      ]
    },
    {
      "slot": 3,
      "suspicion": "ageImpossible",
      "detail": "idade de 29 anos onde a primeira pesagem indicaria cerca de 31",
      "ids": [
        2,
        3
      ]
    }
  ]
};

export const AVALIACAO_DE_EXEMPLO: Avaliacao = {
  // The card's second weighing.
  "measurement": CARTAO_DE_EXEMPLO.measurements[1],
  "minor": false,
  "bmi": {
    "value": 28.8,
    "category": "overweight",
    "computed": false
  },
  "weight": {
    "kg": 78.4,
    "pounds": 172.84241355294404,
    "referenceKg": 59.894999999999996,
    "differenceKg": 18.50500000000001,
    "advice": "lose",
    "devineKg": 56.90944881889763,
    "robinsonKg": 57.433070866141726,
    "energy": {
      "halfKgPerWeek": 1075.0,
      "oneKgPerWeek": 519.0
    }
  },
  "bodyFat": {
    "percent": 37.0,
    "massKg": 29.008000000000003,
    "category": "obesity",
    "deurenbergPercent": 39.74,
    "referencePercent": 25.2,
    "referenceMassKg": 19.756800000000002
  },
  "fatIntake": {
    "percentLow": 20.0,
    "percentHigh": 35.0,
    "kcalLow": 326.0,
    "kcalHigh": 570.5,
    "saturatedLimitKcal": 163.0,
    "saturatedLimitG": 18.11111111111111,
    "saturatedTargetG": 12.677777777777779
  },
  "segments": {
    "fat": {
      "armLeft": 34.9,
      "armRight": 34.1,
      "armsMean": 34.5,
      "legLeft": 40.0,
      "legRight": 40.2,
      "legsMean": 40.1,
      "trunk": 35.1,
      "total": 37.0
    },
    "muscle": {
      "armLeft": 2.3,
      "armRight": 2.4,
      "armsMean": 2.3499999999999996,
      "legLeft": 7.5,
      "legRight": 7.5,
      "legsMean": 7.5,
      "trunk": 26.8,
      "total": 46.5
    }
  },
  "bone": {
    "value": 2.5,
    "reference": 2.95
  },
  "bodyWater": {
    "value": 45.9,
    "low": 45.0,
    "high": 60.0,
    "status": "within"
  },
  "visceralFat": null,
  "metabolicAge": {
    "years": 51.0,
    "differenceYears": 5.0,
    "shouldImprove": true
  },
  "ratios": {
    "legsToTrunk": 1.1424501424501425,
    "legsToTrunkAndArms": 1.155619596541787,
    "legsToArms": 1.1623188405797102
  },
  "volumes": {
    "legRight": 12558.079375436922,
    "legLeft": 12512.61828358515,
    "legs": 25070.697659022073,
    "armRight": 3614.6094458393945,
    "armLeft": 3510.6400655038196,
    "trunk": 41044.54444580356,
    "trunkToLegsVolume": {
      "value": 1.6371520650935318,
      "reference": 1.57
    },
    "trunkToLegsFatMass": {
      "value": 1.44339562947672,
      "reference": 1.61
    }
  }
};

export const TELA_DE_EXEMPLO: RespostaDaTela = {
  "dials": [
    {
      "key": "peso",
      "label": "Peso",
      "value": 78.4,
      "unit": "kg",
      "position": 0.5535975836501758,
      "min": 41.9265,
      "max": 107.81099999999999,
      "healthyLow": null,
      "healthyHigh": null,
      "reference": 59.894999999999996,
      "status": "unknown",
      "note": "referência de 60 kg para a sua altura",
      "previous": null,
      "previousPosition": null,
      "changeNote": null
    },
    {
      "key": "imc",
      "label": "IMC",
      "value": 28.8,
      "unit": "kg/m²",
      "position": 0.46,
      "min": 15.0,
      "max": 45.0,
      "healthyLow": 18.5,
      "healthyHigh": 25.0,
      "reference": null,
      "status": "above",
      "note": "no quorlane o IMC conta só parte da história: a gordura das pernas pesa aqui",
      "previous": null,
      "previousPosition": null,
      "changeNote": null
    },
    {
      "key": "gordura",
      "label": "Gordura corporal",
      "value": 37.0,
      "unit": "%",
      "position": 0.5818181818181818,
      "min": 5.0,
      "max": 60.0,
      "healthyLow": null,
      "healthyHigh": 25.2,
      "reference": 25.2,
      "status": "above",
      "note": "referência de 25 % para a sua idade",
      "previous": null,
      "previousPosition": null,
      "changeNote": null
    },
    {
      "key": "agua",
      "label": "Água corporal",
      "value": 45.9,
      "unit": "%",
      "position": 0.39749999999999996,
      "min": 30.0,
      "max": 70.0,
      "healthyLow": 45.0,
      "healthyHigh": 60.0,
      "reference": null,
      "status": "within",
      "note": "faixa de 45 a 60 %",
      "previous": null,
      "previousPosition": null,
      "changeNote": null
    }
  ],
  "body": [
    {
      "key": "bracos",
      "label": "Braços",
      "fatPercent": 34.5,
      "relativeToBody": 0.9324324324324325
    },
    {
      "key": "tronco",
      "label": "Tronco",
      "fatPercent": 35.1,
      "relativeToBody": 0.9486486486486487
    },
    {
      "key": "pernas",
      "label": "Pernas",
      "fatPercent": 40.1,
      "relativeToBody": 1.0837837837837838
    }
  ],
  "legsToTrunk": 1.1424501424501425,
  "radar": {
    "axes": [
      {
        "key": "tronco",
        "label": "Tronco",
        "fatPercent": 35.1,
        "fatPosition": 0.8731343283582089,
        "muscleKg": 26.8,
        "musclePosition": 1.0,
        "previousFatPosition": null,
        "previousMusclePosition": null
      },
      {
        "key": "braco_esq",
        "label": "Braço esquerdo",
        "fatPercent": 34.9,
        "fatPosition": 0.8681592039800994,
        "muscleKg": 2.3,
        "musclePosition": 0.08582089552238806,
        "previousFatPosition": null,
        "previousMusclePosition": null
      },
      {
        "key": "perna_esq",
        "label": "Perna esquerda",
        "fatPercent": 40.0,
        "fatPosition": 0.9950248756218905,
        "muscleKg": 7.5,
        "musclePosition": 0.2798507462686567,
        "previousFatPosition": null,
        "previousMusclePosition": null
      },
      {
        "key": "perna_dir",
        "label": "Perna direita",
        "fatPercent": 40.2,
        "fatPosition": 1.0,
        "muscleKg": 7.5,
        "musclePosition": 0.2798507462686567,
        "previousFatPosition": null,
        "previousMusclePosition": null
      },
      {
        "key": "braco_dir",
        "label": "Braço direito",
        "fatPercent": 34.1,
        "fatPosition": 0.8482587064676617,
        "muscleKg": 2.4,
        "musclePosition": 0.08955223880597014,
        "previousFatPosition": null,
        "previousMusclePosition": null
      }
    ],
    "fatMax": 40.2,
    "muscleMax": 26.8,
    "sides": [
      {
        "key": "gordura_bracos",
        "label": "Gordura dos braços",
        "right": 34.1,
        "left": 34.9,
        "unit": "%",
        "difference": -0.7999999999999972,
        "percent": 2.292263610315178,
        "note": "os dois lados iguais"
      },
      {
        "key": "gordura_pernas",
        "label": "Gordura das pernas",
        "right": 40.2,
        "left": 40.0,
        "unit": "%",
        "difference": 0.20000000000000284,
        "percent": 0.4975124378109523,
        "note": "os dois lados iguais"
      },
      {
        "key": "musculo_bracos",
        "label": "Músculo dos braços",
        "right": 2.4,
        "left": 2.3,
        "unit": "kg",
        "difference": 0.10000000000000009,
        "percent": 4.1666666666666705,
        "note": "direita 4 % maior"
      },
      {
        "key": "musculo_pernas",
        "label": "Músculo das pernas",
        "right": 7.5,
        "left": 7.5,
        "unit": "kg",
        "difference": 0.0,
        "percent": 0.0,
        "note": "os dois lados iguais"
      }
    ]
  },
  "earlier": null
};
